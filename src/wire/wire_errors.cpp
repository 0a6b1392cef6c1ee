/*
 * Converts between the automation errors the services raise and gRPC statuses, in both directions.
 * ToStatus packs the error's number, its description split at the first full-width colon, and its
 * source into a serialized ServiceError, which travels as the status details. FromStatus unpacks
 * that back into the same error. When a status carries no such error, FromStatus builds one from
 * the gRPC code instead. FromChangeStatus handles calls that change data: it reports a lost answer
 * as an unknown outcome and otherwise hands over to FromStatus.
 */
#include "wire/wire_errors.h"

#include "component/service_contract.h"
#include "orb_usermgr.pb.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::wire {

grpc::Status ToStatus(const AutomationError& error) {
    usermgr::v1::ServiceError carried;
    carried.set_number(error.number());
    const QString& description = error.description();
    // Only the first colon splits. For example, "A：B：C" is carried as sentence "A" and details
    // "B：C", which FromStatus joins back into the same text.
    const qsizetype colon = description.indexOf(u'：');
    carried.set_sentence((colon < 0 ? description : description.first(colon)).toStdString());
    if (colon >= 0) {
        carried.set_details(description.sliced(colon + 1).toStdString());
    }
    carried.set_source(error.source().toStdString());
    // Numbers in the service's own range are refusals of the request; any other number is reported
    // as a server failure.
    const bool refusal =
        error.number() >= kServiceErrorFirst && error.number() <= kServiceErrorLast;
    return {refusal ? grpc::StatusCode::FAILED_PRECONDITION : grpc::StatusCode::INTERNAL,
            carried.sentence(), carried.SerializeAsString()};
}

AutomationError FromStatus(const grpc::Status& status, const QString& server) {
    usermgr::v1::ServiceError carried;
    // A carried number of 0 counts as no service error, so such a status is mapped by its code,
    // like one without details.
    if (!status.error_details().empty() && carried.ParseFromString(status.error_details()) &&
        carried.number() != 0) {
        QString description = QString::fromStdString(carried.sentence());
        // A description that ended at the colon, such as "A：", comes back as "A", because empty
        // details add no colon.
        if (!carried.details().empty()) {
            description += u"："_s + QString::fromStdString(carried.details());
        }
        return {carried.number(), description, QString::fromStdString(carried.source())};
    }
    const QString words = QString::fromStdString(status.error_message());
    switch (status.error_code()) {
        case grpc::StatusCode::UNAUTHENTICATED:
            return {kNotSignedInError,
                    u"未登录到用户管理服务器，或者会话已结束，请重新登录"_s + u"："_s + server +
                        u" ("_s + words + u")"_s,
                    u"VTSUsrMgr"_s};
        case grpc::StatusCode::UNAVAILABLE:
        case grpc::StatusCode::DEADLINE_EXCEEDED:
            return {kServerUnreachableError,
                    u"无法连接用户管理服务器，或者服务器没有及时回答，请稍后再试"_s + u"："_s +
                        server + u" ("_s + words + u")"_s,
                    u"VTSUsrMgr"_s};
        case grpc::StatusCode::UNIMPLEMENTED:
            // A server of an earlier version, without the call: as an object without the
            // member, so a caller that can do without it does.
            return AutomationError(ErrorNumber::MemberNotSupported, {}, u"VTSUsrMgr"_s);
        default:
            return {kServerRefusedError,
                    u"用户管理服务器拒绝了请求"_s + u"："_s + server + u" ("_s + words + u")"_s,
                    u"VTSUsrMgr"_s};
    }
}

AutomationError FromChangeStatus(const grpc::Status& status, const QString& server) {
    usermgr::v1::ServiceError carried;
    const bool serviceAnswered =
        !status.error_details().empty() && carried.ParseFromString(status.error_details());
    switch (status.error_code()) {
        case grpc::StatusCode::UNAVAILABLE:
        case grpc::StatusCode::DEADLINE_EXCEEDED:
        case grpc::StatusCode::CANCELLED:
        case grpc::StatusCode::UNKNOWN:
        case grpc::StatusCode::ABORTED:
        case grpc::StatusCode::INTERNAL:
        case grpc::StatusCode::DATA_LOSS:
            // Details that parse mean the service itself answered, so its answer is reported as
            // usual. Without them, the change may or may not have been made.
            if (!serviceAnswered) {
                return {kOutcomeUnknownError,
                        u"用户管理服务器没有回答，无法确定更改是否已保存，请刷新后核对"_s +
                            u"："_s + server + u" ("_s +
                            QString::fromStdString(status.error_message()) + u")"_s,
                        u"VTSUsrMgr"_s};
            }
            break;
        default:
            break;
    }
    return FromStatus(status, server);
}

}  // namespace orb::wire
