#pragma once

#include <utility>

#include <QList>

#include "component/service_contract.h"

namespace orb {

// Q7Util.NamedValues: a handful of fields kept in the order they were stored.
class OrderedNamedValues : public NamedValues {
public:
    void Add(const QString& name, const Variant& value) override;
    int Count() const override { return int(m_entries.size()); }
    QString NameAt(int index) const override;
    Variant ValueAt(int index) const override;
    bool Contains(const QString& name) const override { return indexOf(name) >= 0; }
    Variant Value(const QString& name) const override;

private:
    qsizetype indexOf(const QString& name) const;

    QList<std::pair<QString, Variant>> m_entries;
};

}  // namespace orb
