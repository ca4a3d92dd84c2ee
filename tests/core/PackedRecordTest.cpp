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

// A row keeps only where its texts end: its odd time text and its remark are found from the row
// before it in the same chunk, across chunk boundaries, in chunks filled apart and taken over.
TEST(PackedRecordStore, TextsOfEveryRowReadBackAcrossChunks) {
    PackedRecordStore store;
    store.setChunkRows(3);  // rounded up to 4
    ASSERT_EQ(store.chunkRows(), 4u);
    const std::u16string remarks[] = {u"午饭", u"", u"😀 表情", u"a'b", u"长长的备注𠀀"};
    const std::u16string oddTimes[] = {u"2024/5/1 8:30", u"", u"昨天"};
    const auto rowFor = [](size_t i) {
        PackedRecord row;
        row.id = static_cast<qint64>(i);
        if (i % 3 == 0) {
            row.setPackedTime(20240501083000);
        } else {
            row.setOddTimeLength(0);
        }
        row.setStyle(static_cast<int>(i % 16));
        return row;
    };
    // Four rows appended one by one, then a chunk filled apart, then more one by one.
    for (size_t i = 0; i < 4; ++i) {
        store.push_back(rowFor(i), oddTimes[i % 3], remarks[i % 5]);
    }
    auto chunk = std::make_unique<PackedRecordChunk>(4);
    for (size_t i = 4; i < 8; ++i) {
        ASSERT_TRUE(chunk->append(rowFor(i), oddTimes[i % 3], remarks[i % 5]));
    }
    EXPECT_FALSE(chunk->append(rowFor(99), u"", u""));
    ASSERT_TRUE(store.adopt(std::move(chunk)));
    EXPECT_FALSE(store.adopt(std::make_unique<PackedRecordChunk>(8)));  // another chunk size
    for (size_t i = 8; i < 11; ++i) {
        store.push_back(rowFor(i), oddTimes[i % 3], remarks[i % 5]);
    }
    ASSERT_EQ(store.size(), 11u);
    for (size_t i = 0; i < store.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store[i].id, static_cast<qint64>(i));
        EXPECT_EQ(store[i].style(), static_cast<int>(i % 16));
        EXPECT_EQ(store.remark(i), remarks[i % 5]);
        EXPECT_EQ(store.timeText(i), i % 3 == 0 ? std::u16string() : oddTimes[i % 3]);
        EXPECT_EQ(store[i].oddTime(), i % 3 != 0);
        if (i % 3 == 0) {
            EXPECT_EQ(store[i].timeValue(), 20240501083000);
        }
    }
    // A full last chunk takes another adopted chunk; a partial one does not.
    EXPECT_FALSE(store.adopt(std::make_unique<PackedRecordChunk>(4)));
    store.clear();
    EXPECT_TRUE(store.empty());
}
