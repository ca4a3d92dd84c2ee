/*
 * Gives the badge text for a preview row's status, with one fixed text per enumerator.
 */
#include "core/import/ImportCandidate.h"

QString candidateStatusText(CandidateStatus status) {
    switch (status) {
        case CandidateStatus::New:
            return QStringLiteral("新");
        case CandidateStatus::AlreadyImported:
            return QStringLiteral("已导入");
        case CandidateStatus::SuspectDuplicate:
            return QStringLiteral("疑似重复");
        case CandidateStatus::Neutral:
            return QStringLiteral("不计收支");
        case CandidateStatus::Closed:
            return QStringLiteral("已关闭");
        case CandidateStatus::Refund:
            return QStringLiteral("退款");
        case CandidateStatus::NeedsReview:
            return QStringLiteral("需确认");
        case CandidateStatus::Unreadable:
            return QStringLiteral("无法读取");
    }
    // Reached for a value outside the enumerators. There is no default label, so a compiler that
    // checks enum switches can warn of a status without text.
    return QString();
}
