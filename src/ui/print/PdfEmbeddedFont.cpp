/*
 * Collects the glyphs a document draws with one face and finally writes that face as a group of
 * linked PDF font objects. The constructor reads the metrics and widths, use() marks glyphs while
 * pages are being drawn, and write() turns the marks into a cut-down font file, a width table and
 * a map back to text. write() must therefore come after the last use(), since the name tag and
 * these tables are derived from the complete set of marks.
 */
#include "ui/print/PdfEmbeddedFont.h"

#include <QCryptographicHash>

#include <algorithm>

#include "ui/print/PdfObjectWriter.h"

namespace {

// Glyphs given no width in /W are this wide (the em of Chinese characters).
constexpr int kDefaultWidth = 1000;

// Bit 16 forces a fifth digit, which is then cut off, so that leading zeros survive: 0x41 becomes
// "10041" and then "0041". The value must fit in 16 bits.
QByteArray hex4(quint32 value) {
    return QByteArray::number(value | 0x10000, 16).mid(1).toUpper();
}

}  // namespace

PdfEmbeddedFont::PdfEmbeddedFont(const QRawFont& font, int objectNumber)
    : m_font(font), m_object(objectNumber) {
    m_embeddable = TrueTypeSubset::canSubset(font);
    // The width and mark tables stay empty for such a face, so use() ignores its glyphs and
    // width() gives 0.
    if (!m_embeddable) {
        return;
    }
    m_metrics = TrueTypeSubset::metricsOf(font);
    m_widths = TrueTypeSubset::advanceWidths(font);
    m_used.assign(m_widths.size(), false);
    const QByteArray os2 = font.fontTable("OS/2");
    if (os2.size() >= 6) {
        // The weight class is the big-endian 16-bit number at byte 4 of the OS/2 table: bytes 02
        // BC give 700. Without a long enough table the weight stays 400.
        m_weight = (static_cast<uchar>(os2[4]) << 8) | static_cast<uchar>(os2[5]);
    }
}

void PdfEmbeddedFont::use(quint32 glyph, QStringView text) {
    if (glyph >= m_used.size()) {
        return;
    }
    if (!m_used[glyph]) {
        m_used[glyph] = true;
    }
    if (!text.isEmpty()) {
        // The first text seen for a glyph is kept. A glyph marked earlier without a text can still
        // get one from a later call.
        m_text.try_emplace(glyph, text.toString());
    }
}

int PdfEmbeddedFont::width(quint32 glyph) const {
    return glyph < m_widths.size() ? m_widths[glyph] : 0;
}

QByteArray PdfEmbeddedFont::baseName() const {
    QByteArray name;
    for (const QChar c : m_font.familyName() + m_font.styleName()) {
        // Letters and digits of ASCII need no escaping in a PDF name. A family name wholly in
        // Chinese contributes nothing, hence the fallback below.
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
            name += static_cast<char>(c.unicode());
        }
    }
    if (name.isEmpty()) {
        name = "Font";
    }
    // The subset's tag: six capitals from the glyphs it holds.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(name);
    for (size_t g = 0; g < m_used.size(); ++g) {
        if (m_used[g]) {
            // The comma separates the ids, so that glyphs 1 and 23 do not hash like 12 and 3.
            hash.addData(QByteArray::number(static_cast<qulonglong>(g)) + ',');
        }
    }
    const QByteArray digest = hash.result();
    QByteArray tag;
    for (int i = 0; i < 6; ++i) {
        // The byte is made unsigned first, as a negative remainder would leave the range A to Z. A
        // byte of 27 gives 'B'.
        tag += static_cast<char>('A' + static_cast<uchar>(digest[i]) % 26);
    }
    return tag + '+' + name;
}

// Writes runs of consecutive glyph ids as the first id and a list of widths. Used glyphs 5 and 6
// with widths 500 and 600 become "5 [500 600]". Unused glyphs and those of the default width end a
// run and are left to /DW.
QByteArray PdfEmbeddedFont::widthsArray() const {
    QByteArray array = "[";
    size_t g = 0;
    while (g < m_used.size()) {
        if (!m_used[g] || m_widths[g] == kDefaultWidth) {
            ++g;
            continue;
        }
        array += QByteArray::number(static_cast<qulonglong>(g)) + " [";
        bool first = true;
        while (g < m_used.size() && m_used[g] && m_widths[g] != kDefaultWidth) {
            if (!first) {
                array += ' ';
            }
            array += QByteArray::number(m_widths[g]);
            first = false;
            ++g;
        }
        array += "]\n";
    }
    return array + ']';
}

QByteArray PdfEmbeddedFont::toUnicode() const {
    QByteArray map =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // At most 100 entries a block.
    auto entry = m_text.begin();
    while (entry != m_text.end()) {
        // The block is gathered first because its entry count has to stand before it. Glyph 0x24
        // drawn for "A" gives the entry "<0024> <0041>"; a character outside the BMP gives two
        // units on the right.
        QByteArray block;
        int count = 0;
        for (; entry != m_text.end() && count < 100; ++entry, ++count) {
            QByteArray units;
            for (const QChar c : entry->second) {
                units += hex4(c.unicode());
            }
            block += '<' + hex4(entry->first) + "> <" + units + ">\n";
        }
        map += QByteArray::number(count) + " beginbfchar\n" + block + "endbfchar\n";
    }
    return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

void PdfEmbeddedFont::write(PdfObjectWriter& writer, int level) const {
    // The numbers are reserved together because the objects name one another before they are
    // written.
    const int cidFont = writer.reserve();
    const int descriptor = writer.reserve();
    const int file = writer.reserve();
    const int unicode = writer.reserve();
    const QByteArray name = '/' + baseName();
    writer.object(m_object, "<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                                " /Encoding /Identity-H /DescendantFonts [" +
                                QByteArray::number(cidFont) + " 0 R] /ToUnicode " +
                                QByteArray::number(unicode) + " 0 R >>");
    writer.object(cidFont,
                  "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                      " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                      " /FontDescriptor " +
                      QByteArray::number(descriptor) + " 0 R /CIDToGIDMap /Identity /DW " +
                      QByteArray::number(kDefaultWidth) + " /W " + widthsArray() + " >>");
    const auto& m = m_metrics;
    // The flag bits add up: 1 for fixed pitch, 4 for symbolic, 64 for italic, so a fixed-pitch
    // italic face has 69.
    const int flags = 4 | (m.fixedPitch ? 1 : 0) | (m.italic ? 64 : 0);  // symbolic
    writer.object(descriptor,
                  "<< /Type /FontDescriptor /FontName " + name + " /Flags " +
                      QByteArray::number(flags) + " /FontBBox [" + QByteArray::number(m.bbox[0]) +
                      ' ' + QByteArray::number(m.bbox[1]) + ' ' + QByteArray::number(m.bbox[2]) +
                      ' ' + QByteArray::number(m.bbox[3]) + "] /ItalicAngle " +
                      QByteArray(m.italic ? "-12" : "0") + " /Ascent " +
                      QByteArray::number(m.ascent) + " /Descent " + QByteArray::number(m.descent) +
                      " /CapHeight " + QByteArray::number(m.capHeight) + " /StemV 80 /FontFile2 " +
                      QByteArray::number(file) + " 0 R >>");
    const QByteArray subset = TrueTypeSubset::subset(m_font, m_used);
    // /Length1 is the font file's size before compression, which differs from the /Length the
    // writer adds.
    writer.stream(file, " /Length1 " + QByteArray::number(subset.size()), subset, level);
    writer.stream(unicode, QByteArray(), toUnicode(), level);
}
