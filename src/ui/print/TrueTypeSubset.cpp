/*
 * Cuts a TrueType face by reading its big-endian tables, editing copies in memory and writing a
 * new font file around them. subset() drives the work: it turns loca into byte offsets, extends
 * the used marks over composite parts, rebuilds glyf and loca together, blanks entries of hmtx and
 * lays out the directory and the tables. The marks must be complete before outlines are copied,
 * and the whole-file checksum comes last because it covers the finished bytes. metricsOf() and
 * advanceWidths() read the same tables on their own and scale design units to thousandths of the
 * em.
 */
#include "ui/print/TrueTypeSubset.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

// A position outside the table gives 0, so callers can follow offsets found in the font data. The
// bytes pass through uchar because a signed char would be sign-extended: 0x01 0xF4 must give 500.
quint16 u16(const QByteArray& data, qsizetype at) {
    if (at < 0 || at + 2 > data.size()) {
        return 0;
    }
    const auto* p = reinterpret_cast<const uchar*>(data.constData()) + at;
    return static_cast<quint16>((p[0] << 8) | p[1]);
}

qint16 s16(const QByteArray& data, qsizetype at) {
    return static_cast<qint16>(u16(data, at));
}

quint32 u32(const QByteArray& data, qsizetype at) {
    return (static_cast<quint32>(u16(data, at)) << 16) | u16(data, at + 2);
}

// Overwrites in place without a range check, so the two bytes must already exist.
void put16(QByteArray& data, qsizetype at, quint16 value) {
    data[at] = static_cast<char>(value >> 8);
    data[at + 1] = static_cast<char>(value & 0xff);
}

void put32(QByteArray& data, qsizetype at, quint32 value) {
    put16(data, at, static_cast<quint16>(value >> 16));
    put16(data, at + 2, static_cast<quint16>(value & 0xffff));
}

void append16(QByteArray& data, quint16 value) {
    data.append(static_cast<char>(value >> 8));
    data.append(static_cast<char>(value & 0xff));
}

void append32(QByteArray& data, quint32 value) {
    append16(data, static_cast<quint16>(value >> 16));
    append16(data, static_cast<quint16>(value & 0xffff));
}

// Sums big-endian 32-bit words and wraps on overflow, as the format's checksum does. A short last
// word is filled with zeros on the right: a lone byte 0x01 counts as 0x01000000, just as if the
// table's padding were included.
quint32 checksum(const QByteArray& data) {
    quint32 sum = 0;
    for (qsizetype at = 0; at < data.size(); at += 4) {
        quint32 word = 0;
        for (int i = 0; i < 4; ++i) {
            word <<= 8;
            if (at + i < data.size()) {
                word |= static_cast<uchar>(data[at + i]);
            }
        }
        sum += word;
    }
    return sum;
}

// The byte offsets of each glyph's outline in glyf, numGlyphs + 1 of them.
std::vector<quint32> glyphOffsets(const QByteArray& head, const QByteArray& loca, int glyphs) {
    // Offset 50 of head is indexToLocFormat. In the short form loca stores half the byte offset,
    // so an entry of 100 means byte 200. The extra entry at the end closes the last glyph.
    const bool longOffsets = s16(head, 50) != 0;
    std::vector<quint32> offsets(static_cast<size_t>(glyphs) + 1, 0);
    for (int g = 0; g <= glyphs; ++g) {
        offsets[static_cast<size_t>(g)] =
            longOffsets ? u32(loca, 4 * g) : 2u * u16(loca, 2 * static_cast<qsizetype>(g));
    }
    return offsets;
}

// Marks the parts of the composite glyphs among the used ones, to any depth.
void addComponents(const QByteArray& glyf, const std::vector<quint32>& offsets,
                   std::vector<bool>& used) {
    constexpr quint16 kWordArguments = 0x0001;
    constexpr quint16 kScale = 0x0008;
    constexpr quint16 kMoreComponents = 0x0020;
    constexpr quint16 kXyScale = 0x0040;
    constexpr quint16 kTwoByTwo = 0x0080;
    // A work list instead of recursion: a glyph enters it once, at the start or when first marked,
    // so parts that refer to each other in a circle still come to an end.
    std::vector<int> pending;
    for (size_t g = 0; g < used.size(); ++g) {
        if (used[g]) {
            pending.push_back(static_cast<int>(g));
        }
    }
    while (!pending.empty()) {
        const auto g = static_cast<size_t>(pending.back());
        pending.pop_back();
        const qsizetype start = offsets[g];
        if (offsets[g + 1] <= offsets[g] || s16(glyf, start) >= 0) {
            continue;  // empty or simple
        }
        // Skips the glyph header: the contour count and four bounding-box values, two bytes each.
        qsizetype at = start + 10;
        quint16 flags = 0;
        do {
            flags = u16(glyf, at);
            const quint16 part = u16(glyf, at + 2);
            // Steps over one component record of variable length. With word arguments and a single
            // scale it takes 4 + 4 + 2 = 10 bytes.
            at += 4 + ((flags & kWordArguments) ? 4 : 2);
            if (flags & kScale) {
                at += 2;
            } else if (flags & kXyScale) {
                at += 4;
            } else if (flags & kTwoByTwo) {
                at += 8;
            }
            if (part < used.size() && !used[part]) {
                used[part] = true;
                pending.push_back(part);
            }
        } while ((flags & kMoreComponents) && at < static_cast<qsizetype>(offsets[g + 1]));
    }
}

}  // namespace

// The minimum sizes cover the fields read at fixed positions, such as the long metric count at 34
// in hhea. A face with CFF outlines has no glyf table and is refused.
bool TrueTypeSubset::canSubset(const QRawFont& font) {
    return font.isValid() && font.fontTable("glyf").size() > 0 &&
           font.fontTable("loca").size() > 0 && font.fontTable("head").size() >= 54 &&
           font.fontTable("maxp").size() >= 6 && font.fontTable("hhea").size() >= 36 &&
           font.fontTable("hmtx").size() >= 4;
}

TrueTypeSubset::Metrics TrueTypeSubset::metricsOf(const QRawFont& font) {
    Metrics metrics;
    const QByteArray head = font.fontTable("head");
    const QByteArray hhea = font.fontTable("hhea");
    const QByteArray os2 = font.fontTable("OS/2");
    const QByteArray post = font.fontTable("post");
    metrics.glyphCount = u16(font.fontTable("maxp"), 4);
    // The floor of 16, the smallest em the format allows, also prevents a division by zero when
    // head is missing and reads as 0.
    metrics.unitsPerEm = std::max<int>(16, u16(head, 18));
    // With 2048 units per em, 1024 units become 500.
    const auto scaled = [&](int units) {
        return static_cast<int>(std::lround(units * 1000.0 / metrics.unitsPerEm));
    };
    for (int i = 0; i < 4; ++i) {
        metrics.bbox[i] = scaled(s16(head, 36 + 2 * i));
    }
    metrics.ascent = scaled(s16(hhea, 4));
    metrics.descent = scaled(s16(hhea, 6));
    // The capital height at offset 88 exists only in newer versions of OS/2; a shorter table, or a
    // stored 0, falls back to the ascent.
    metrics.capHeight = os2.size() >= 90 ? scaled(s16(os2, 88)) : metrics.ascent;
    if (metrics.capHeight == 0) {
        metrics.capHeight = metrics.ascent;
    }
    metrics.italic = (u16(head, 44) & 0x2) != 0;
    metrics.fixedPitch = u32(post, 12) != 0;
    return metrics;
}

std::vector<int> TrueTypeSubset::advanceWidths(const QRawFont& font) {
    const QByteArray head = font.fontTable("head");
    const QByteArray hhea = font.fontTable("hhea");
    const QByteArray hmtx = font.fontTable("hmtx");
    const int glyphs = u16(font.fontTable("maxp"), 4);
    // Only the first glyphs have an advance of their own; the rest share the last one. With 3
    // entries, glyph 10 reads entry 2, at byte 8. The floor of 1 keeps the index from becoming -1.
    const int metrics = std::max(1, static_cast<int>(u16(hhea, 34)));
    const double unitsPerEm = std::max<int>(16, u16(head, 18));
    std::vector<int> widths(static_cast<size_t>(glyphs), 0);
    for (int g = 0; g < glyphs; ++g) {
        const quint16 advance = u16(hmtx, 4 * static_cast<qsizetype>(std::min(g, metrics - 1)));
        widths[static_cast<size_t>(g)] =
            static_cast<int>(std::lround(advance * 1000.0 / unitsPerEm));
    }
    return widths;
}

QByteArray TrueTypeSubset::subset(const QRawFont& font, std::vector<bool> used) {
    if (!canSubset(font)) {
        return QByteArray();
    }
    QByteArray head = font.fontTable("head");
    const QByteArray maxp = font.fontTable("maxp");
    const QByteArray glyf = font.fontTable("glyf");
    const QByteArray loca = font.fontTable("loca");
    const int glyphs = u16(maxp, 4);
    // Makes the marks exactly as long as the glyph count, which the indexing below and in
    // addComponents() relies on.
    used.resize(static_cast<size_t>(glyphs), false);
    if (glyphs > 0) {
        used[0] = true;
    }
    const std::vector<quint32> offsets = glyphOffsets(head, loca, glyphs);
    addComponents(glyf, offsets, used);

    // The kept outlines, each padded to four bytes, and their offsets in long form.
    QByteArray newGlyf;
    QByteArray newLoca;
    for (int g = 0; g < glyphs; ++g) {
        // Written for dropped glyphs too: theirs equals the next offset, which is how loca says
        // empty, so the ids do not shift. If glyphs 0 (10 bytes) and 2 (8 bytes) of three are
        // kept, the offsets are 0, 12, 12, 20.
        append32(newLoca, static_cast<quint32>(newGlyf.size()));
        const quint32 from = offsets[static_cast<size_t>(g)];
        // Capped so that a loca entry pointing past glyf cannot make the copy read outside the
        // table.
        const quint32 to = std::min<quint32>(offsets[static_cast<size_t>(g) + 1],
                                             static_cast<quint32>(glyf.size()));
        if (used[static_cast<size_t>(g)] && to > from) {
            newGlyf.append(glyf.constData() + from, to - from);
            while (newGlyf.size() % 4 != 0) {
                newGlyf.append('\0');
            }
        }
    }
    append32(newLoca, static_cast<quint32>(newGlyf.size()));
    // Must agree with newLoca, whose entries are 32-bit whatever the source face used.
    put16(head, 50, 1);  // long offsets
    put32(head, 8, 0);   // checkSumAdjustment, set below

    // Metrics of the glyphs left out are zeroed: they compress to almost nothing.
    QByteArray hmtx = font.fontTable("hmtx");
    const int longMetrics = u16(font.fontTable("hhea"), 34);
    for (int g = 0; g < glyphs; ++g) {
        if (used[static_cast<size_t>(g)]) {
            continue;
        }
        // Long entries take 4 bytes, the side bearings after them 2. With 3 long metrics, glyph 5
        // lies at 12 + 2 * 2 = 16.
        const qsizetype at = g < longMetrics ? 4 * static_cast<qsizetype>(g)
                                             : 4 * static_cast<qsizetype>(longMetrics) +
                                                   2 * static_cast<qsizetype>(g - longMetrics);
        const int size = g < longMetrics ? 4 : 2;
        if (at + size <= hmtx.size()) {
            std::fill(hmtx.begin() + at, hmtx.begin() + at + size, '\0');
        }
    }

    std::map<QByteArray, QByteArray> tables;  // sorted by tag, as the directory must be
    tables["head"] = head;
    tables["hhea"] = font.fontTable("hhea");
    tables["maxp"] = maxp;
    tables["hmtx"] = hmtx;
    tables["loca"] = newLoca;
    tables["glyf"] = newGlyf;
    // The hinting programs the glyphs' instructions call. (The names of the face and of its
    // glyphs, name and post, weigh hundreds of kilobytes in a Chinese face; readers of an
    // embedded CID font do without them.)
    for (const char* tag : {"cvt ", "fpgm", "prep", "OS/2"}) {
        const QByteArray table = font.fontTable(tag);
        if (!table.isEmpty()) {
            tables[tag] = table;
        }
    }

    const auto count = static_cast<quint16>(tables.size());
    quint16 power = 1;
    quint16 log = 0;
    // Finds the largest power of two not above count, and its exponent, for the directory's search
    // fields. With 10 tables these are 128, 3 and 32.
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray file;
    append32(file, 0x00010000);
    append16(file, count);
    append16(file, static_cast<quint16>(power * 16));
    append16(file, log);
    append16(file, static_cast<quint16>(count * 16 - power * 16));
    quint32 offset = 12 + 16u * count;
    qsizetype headAt = 0;
    for (const auto& [tag, data] : tables) {
        file.append(tag.leftJustified(4, ' ', true));
        append32(file, checksum(data));
        append32(file, offset);
        append32(file, static_cast<quint32>(data.size()));
        if (tag == "head") {
            headAt = offset;
        }
        // The directory records the real length, but the next table starts at a multiple of four:
        // 54 bytes take up 56. The loop below must write in the same order with the same padding.
        offset += (static_cast<quint32>(data.size()) + 3u) & ~3u;
    }
    for (const auto& entry : tables) {
        file.append(entry.second);
        while (file.size() % 4 != 0) {
            file.append('\0');
        }
    }
    // Brings the sum of the whole file to 0xB1B0AFBA. The field still holds zero here, and head's
    // checksum in the directory stays as taken with that zero, as the format defines it.
    put32(file, headAt + 8, 0xB1B0AFBAu - checksum(file));
    return file;
}
