#include "core/recordlist/KeywordSearch.h"

namespace KeywordSearch {

std::optional<FilterStatus> apply(RecordFilter& filter, const QString& field,
                                  const QString& containsText, const QString& keyword) {
    // Stored before the check: a header click afterwards loads with them even when refused here.
    filter.mode = field;
    filter.keyword = keyword;
    filter.keywordExact = false;
    if (field.isEmpty() || keyword.isEmpty()) {
        filter.keywordActive = false;
        return std::nullopt;
    }
    filter.dayCount = 0;
    filter.keywordActive = true;
    return FilterStatus{QStringLiteral("根据") + field + containsText + QStringLiteral("：") +
                            keyword + QStringLiteral(" 的筛选"),
                        300};
}

}  // namespace KeywordSearch
