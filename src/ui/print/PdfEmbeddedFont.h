#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QString>

#include <map>
#include <vector>

#include "ui/print/TrueTypeSubset.h"

class PdfObjectWriter;

// One face of a PDF document: a composite font (Type0, a CIDFontType2 descendant, Identity-H,
// CIDToGIDMap Identity) whose codes are the face's glyph ids. Its file is embedded once, cut down
// to the glyphs the pages used, with their widths (/W) and a ToUnicode map so that the text can
// be copied and searched.
class PdfEmbeddedFont {
public:
    // `objectNumber` is the Type0 font's object, reserved so that pages can name it at once.
    PdfEmbeddedFont(const QRawFont& font, int objectNumber);

    // Whether the face has outlines this writer embeds (TrueType's).
    bool isEmbeddable() const { return m_embeddable; }
    int objectNumber() const { return m_object; }
    const QRawFont& font() const { return m_font; }

    // Marks a glyph as used, drawn for `text` (the characters it stands for).
    void use(quint32 glyph, QStringView text);
    // The glyph's advance in thousandths of the em, as the PDF's /W gives it.
    int width(quint32 glyph) const;
    // The face's weight class (400 regular, 700 bold) and whether it is an italic face.
    int weight() const { return m_weight; }
    bool isItalic() const { return m_metrics.italic; }

    // Writes the font's objects; the name carries a tag of six letters that marks a subset.
    void write(PdfObjectWriter& writer, int level) const;

private:
    QByteArray baseName() const;
    QByteArray widthsArray() const;
    QByteArray toUnicode() const;

    QRawFont m_font;
    int m_object;
    bool m_embeddable = false;
    TrueTypeSubset::Metrics m_metrics;
    int m_weight = 400;
    std::vector<int> m_widths;
    std::vector<bool> m_used;
    std::map<quint32, QString> m_text;
};
