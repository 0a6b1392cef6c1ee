/*
 * Turns an answer from NewUser or UpdateUser into the sentence shown to whoever saved. Each
 * SaveResult refusal gets its own sentence. ChangedMeanwhile gets advice that fits either the
 * dialog or the command line, and anything else gets a fallback that carries the raw number.
 */
#include "component/save_refusal.h"

#include "component/service_contract.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

QString SaveRefusalText(int16_t answer, RefusalShownIn where) {
    switch (static_cast<SaveResult>(answer)) {
        case SaveResult::NameInUse:
            return u"用户名称已使用，请重新输入。"_s;
        case SaveResult::EmptyName:
            return u"用户名称不可为空。"_s;
        case SaveResult::InvalidName:
            return u"用户名称含有控制字符、格式字符或未分配的字符，请重新输入。"_s;
        case SaveResult::NameTooLong:
            return u"用户名称太长，请重新输入。"_s;
        case SaveResult::UnknownUser:
            return UserGoneText();
        case SaveResult::AdministratorLocked:
            return u"内置的系统管理员不可禁用。"_s;
        case SaveResult::ChangedMeanwhile:
            return where == RefusalShownIn::UserDialog
                       ? u"打开此窗口后，其他管理员修改了该用户，本次修改未保存。请退出后重新打开。"_s
                       : u"读取该用户后，其他管理员修改了该用户，本次修改未保存。请重新执行命令。"_s;
        case SaveResult::MissingField:
            return u"用户服务没有收到保存所需的全部字段，未保存。"_s;
        case SaveResult::ValueOutOfRange:
            return u"有一个值超出了用户服务允许的范围，未保存。"_s;
        // Saved is not a refusal, so it falls through to the fallback like an unknown answer; 12,
        // for example, ends in "：12".
        case SaveResult::Saved:
            break;
    }
    // The full-width colon keeps the raw number in the details part that GetErrorText preserves.
    return u"用户服务拒绝保存，本程序不认识其回答"_s + u"："_s + QString::number(answer);
}

QString UserGoneText() { return u"该用户已不存在，可能已被其他管理员删除。"_s; }

}  // namespace orb
