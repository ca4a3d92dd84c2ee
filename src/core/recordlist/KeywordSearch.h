#pragma once

#include <QString>

#include <optional>

#include "core/recordlist/FilterStatus.h"
#include "core/recordlist/RecordFilter.h"

// The keyword search of the filter row ("根据" field, "包含"/"不包含", keyword, "搜索").
namespace KeywordSearch {

// Stores field and keyword in mode/keyword first (even when refused). When either is empty:
// clears keywordActive and returns nullopt (nothing loads, status unchanged). Otherwise sets
// dayCount 0 and keywordActive, and returns
// "根据" + field + containsText + "：" + keyword + " 的筛选", width 300.
std::optional<FilterStatus> apply(RecordFilter& filter, const QString& field,
                                  const QString& containsText, const QString& keyword);

}  // namespace KeywordSearch
