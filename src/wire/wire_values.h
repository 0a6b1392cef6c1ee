#pragma once

// The object model's values, named values and recordsets as the server's contract carries
// them, and back.

#include "component/service_contract.h"
#include "orb_usermgr.pb.h"

namespace orb::wire {

namespace v1 = ::orb::usermgr::v1;

Variant FromWire(const v1::Value& value);
void ToWire(const Variant& value, v1::Value* to);

NamedValuesPtr FromWire(const v1::NamedValues& values);
void ToWire(const NamedValues& values, v1::NamedValues* to);

// Sends a recordset's rows in parts of at most `rowsPerChunk` rows; `send` answers false when
// the receiver went away, which ends the sending. The columns are the ones named.
void SendRows(Recordset& rows, const QStringList& columns, int rowsPerChunk,
              const std::function<bool(const v1::RowChunk&)>& send);

// A recordset over parts as they arrive: `next` answers false after the last one. Reading a
// column the parts do not name raises error 5, as a store's recordset does.
RecordsetPtr ReceiveRows(std::function<bool(v1::RowChunk&)> next);

}  // namespace orb::wire
