#pragma once

#include <QHash>
#include <QStringList>

#include "component/service_contract.h"

namespace orb::test {

// Named values in the order first added, as a caller builds them for the user service.
class PlainNamedValues : public NamedValues {
public:
    void Add(const QString& name, const Variant& value) override {
        if (!m_values.contains(name)) {
            m_names << name;
        }
        m_values.insert(name, value);
    }
    int Count() const override { return int(m_names.size()); }
    QString NameAt(int index) const override { return m_names.at(index); }
    Variant ValueAt(int index) const override { return m_values.value(m_names.at(index)); }
    bool Contains(const QString& name) const override { return m_values.contains(name); }
    Variant Value(const QString& name) const override { return m_values.value(name); }

private:
    QStringList m_names;
    QHash<QString, Variant> m_values;
};

}  // namespace orb::test
