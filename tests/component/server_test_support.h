#pragma once

// Helpers for tests that use the component the way a host does: they link only the object
// model runtime, load the built ORBUserMgr library and register it in a registry of their
// own.

#include <optional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include "automation/inproc_server.h"
#include "component/service_contract.h"

namespace orb::test {

// The built component library, as CMake names it.
QString ComponentLibraryPath();

// Whether two paths name the same file (a library may be reached through its links).
bool SameFile(const QString& a, const QString& b);

// A registry folder of the test's own: ORB_SETTINGS_DIR points at it while this lives, so
// registration writes registry.conf there and creation by ProgID reads it from there.
class TemporaryRegistry {
public:
    TemporaryRegistry();
    ~TemporaryRegistry();
    TemporaryRegistry(const TemporaryRegistry&) = delete;
    TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;

    QString folder() const { return m_folder.path(); }
    QString file() const;
    // Every value of the file, by QSettings key.
    QHash<QString, QString> values() const;
    // A value by registry key path and value name, matched case-insensitively.
    std::optional<QString> value(const QString& keyPath, const QString& valueName) const;
    void setValue(const QString& keyPath, const QString& valueName, const QString& value);

private:
    QTemporaryDir m_folder;
    std::optional<QByteArray> m_previous;
};

// The dynamic symbols a library defines and exports.
QStringList ExportedSymbols(const QString& library);

struct ElfNote {
    QByteArray name;
    uint32_t type = 0;
    QByteArray description;
};
// The notes in a section of an ELF file.
QList<ElfNote> NotesInSection(const QString& file, const QByteArray& sectionName);

// A recordset over rows held in memory.
class ListRecordset : public Recordset {
public:
    explicit ListRecordset(QList<QHash<QString, Variant>> rows) : m_rows(std::move(rows)) {}
    bool isEOF() const override { return m_position >= m_rows.size(); }
    Variant fields(const QString& name) const override { return m_rows.at(m_position).value(name); }
    void movenext() override { ++m_position; }

private:
    QList<QHash<QString, Variant>> m_rows;
    qsizetype m_position = 0;
};

class PlainNamedValues : public NamedValues {
public:
    void Add(const QString& name, const Variant& value) override;
    int Count() const override { return int(m_names.size()); }
    QString NameAt(int index) const override { return m_names.at(index); }
    Variant ValueAt(int index) const override { return m_values.value(m_names.at(index)); }
    bool Contains(const QString& name) const override { return m_values.contains(name); }
    Variant Value(const QString& name) const override { return m_values.value(name); }

private:
    QStringList m_names;
    QHash<QString, Variant> m_values;
};

struct ServiceCall {
    QString member;
    QList<Variant> arguments;

    bool operator==(const ServiceCall&) const = default;
};

// VTSUsrMgr.cUser that records each call and answers what the test set for the member
// (Empty, or an empty reference for a recordset, when nothing was set).
class ScriptedUserService : public UserService {
public:
    QList<ServiceCall> calls;
    QHash<QString, Variant> answers;

    RecordsetPtr GetUsers(int32_t& lUserID, QString& strUserName) override;
    RecordsetPtr GetUsers(int32_t& lUserID) override;
    RecordsetPtr GetUserPurview(int32_t& lUserID, int32_t& lObjectID) override;
    Variant DeleteUser(int32_t& lUserID) override;
    Variant NewUser(NamedValuesPtr& oUserInfo) override;
    Variant UpdateUser(NamedValuesPtr& oUserInfo) override;
    Variant UpdateDB() override;
    Variant chkUserName(QString& strUserName) override;
    Variant SaveUserPurview(NamedValuesPtr& oPurview) override;
    Variant VerifyPassword(QString& strUserName, QString& strStoredForm) override;
    Variant CheckPassword(QString& strUserName, QString& strStoredForm) override;

private:
    Variant answer(const QString& member, QList<Variant> arguments);
    RecordsetPtr recordset(const QString& member, QList<Variant> arguments);
};

}  // namespace orb::test
