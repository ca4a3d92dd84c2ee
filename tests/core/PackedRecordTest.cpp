#include <gtest/gtest.h>

#include "core/recordlist/PackedRecord.h"
#include "core/recordlist/PackedRecordStore.h"

TEST(PackedRecord, TimePackingRoundTripsOnlyTheStoredPattern) {
    const char* packable[] = {"2024-05-01 08:30:00", "0001-01-01 00:00:00", "9999-12-31 23:59:59",
                              "2024-13-45 99:99:99"};
    for (const char* t : packable) {
        const qint64 packed = packTimeText(QString::fromLatin1(t));
        ASSERT_GE(packed, 0) << t;
        EXPECT_EQ(unpackTime(packed), QString::fromLatin1(t));
    }
    const char* odd[] = {"2024-05-01",           "2024-05-01T08:30:00",  "2024-5-01 08:30:00",
                         "12024-05-01 08:30:00", "2024-05-01 08:30:00 ", "２024-05-01 08:30:00"};
    for (const char* t : odd) {
        EXPECT_EQ(packTimeText(QString::fromUtf8(t)), -1) << t;
    }
}

// Rows live in fixed chunks; removing a run that spans a chunk boundary moves every later row
// up across the boundary, in order.
TEST(PackedRecordStore, ErasingAcrossChunksKeepsTheOrderOfTheRest) {
    constexpr size_t chunk = PackedRecordStore::kChunkRows;
    PackedRecordStore store;
    for (size_t i = 0; i < 2 * chunk + 10; ++i) {
        PackedRecord row;
        row.id = static_cast<qint64>(i);
        store.push_back(row);
    }
    const PackedRecord* firstRow = &store[0];
    store.erase(chunk - 5, chunk + 10);  // from inside chunk 0 to inside chunk 1
    ASSERT_EQ(store.size(), chunk + 0);
    EXPECT_EQ(&store[0], firstRow);  // rows before the run do not move
    for (size_t i = 0; i < store.size(); ++i) {
        const auto expected = static_cast<qint64>(i < chunk - 5 ? i : i + chunk + 10);
        ASSERT_EQ(store[i].id, expected) << i;
    }
    store.erase(store.size() - 1, 100);  // a count past the end takes the rest only
    EXPECT_EQ(store.size(), chunk - 1);
    store.erase(store.size(), 1);  // nothing after the end
    EXPECT_EQ(store.size(), chunk - 1);
    store.clear();
    EXPECT_TRUE(store.empty());
}
