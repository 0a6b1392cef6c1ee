#pragma once

#include <memory>

#include "component/service_contract.h"
#include "store/store.h"

namespace orb::store {

// VTSUsrMgr.cUser on the user store. Every call is one transaction; a refusal or a failure
// leaves the store as it was. Lists are read through a connection of their own, so a list
// still being read never stands in the way of a write.
class cUser final : public UserService {
public:
    explicit cUser(StoreOptions options);

    void BindOperator(int32_t lOperatorID) override { m_operator = lOperatorID; }

    // (id, name): a non-zero id selects that user and the name is not looked at; id 0 with a
    // name selects the user whose name has the same key (trimmed, Latin case-blind); id 0
    // with the empty name lists every user in id order. FPassword is always the empty text.
    RecordsetPtr GetUsers(int32_t& lUserID, QString& strUserName) override;
    RecordsetPtr GetUsers(int32_t& lUserID) override;
    // The user's grant rows on the object (FUserID, FObjectID, FAccessMask, FAcctID,
    // FAcctAuth); object 0 gives the user's grants on every object.
    RecordsetPtr GetUserPurview(int32_t& lUserID, int32_t& lObjectID) override;
    // False for an unknown id; the administrator and the operator himself are refused.
    Variant DeleteUser(int32_t& lUserID) override;
    // Integer 0, or the SaveResult saying why nothing was saved.
    Variant NewUser(NamedValuesPtr& oUserInfo) override;
    Variant UpdateUser(NamedValuesPtr& oUserInfo) override;
    Variant UpdateDB() override;
    Variant chkUserName(QString& strUserName) override;
    // Inserts the grant or replaces the one for the same user, object and account set. A save
    // by anyone but the administrator keeps the user-management entries of object 1 as stored.
    Variant SaveUserPurview(NamedValuesPtr& oPurview) override;
    // True when the user exists and the stored form matches; a hash made with other limits is
    // then replaced by one made with this service's.
    Variant VerifyPassword(QString& strUserName, QString& strStoredForm) override;
    Variant CheckPassword(QString& strUserName, QString& strStoredForm) override;
    RecordsetPtr GetOperatorRights(int32_t& lUserID) override;
    int32_t CountUsers(int32_t& lAfterUserID, int32_t& lBeforeUserID) override;
    // A negative skip or count is refused (error 5); a count above kUserPageLimit answers that
    // many.
    RecordsetPtr GetUserPage(int32_t& lFromUserID, bool& bBackward, int32_t& lSkip,
                             int32_t& lCount) override;
    int32_t FindUserByName(QString& strStart, int32_t& lFromUserID) override;

private:
    RecordsetPtr list(QStringView sql, std::initializer_list<SqlValue> values);
    Connection& countingConnection();

    Store m_store;
    std::shared_ptr<Connection> m_reader;
    int32_t m_operator = 0;  // nobody until bound: every change is refused
};

}  // namespace orb::store
