#pragma once

#include <QByteArray>
#include <QRawFont>

#include <vector>

// A TrueType face cut down to the glyphs a document uses, to be embedded in a PDF file: the
// glyph ids stay as they are (a PDF font maps its codes to them one to one), the outlines of
// every other glyph are emptied (in glyf and loca) and their metrics zeroed (in hmtx), and the
// parts of composite glyphs are kept with them. The tables are read from the face through
// QRawFont, so a face of a collection (.ttc) is cut like a single file.
class TrueTypeSubset {
public:
    // The face's metrics a PDF font descriptor needs, in thousandths of the em.
    struct Metrics {
        int glyphCount = 0;
        double unitsPerEm = 1000;
        int bbox[4] = {0, 0, 0, 0};
        int ascent = 0;
        int descent = 0;
        int capHeight = 0;
        bool italic = false;
        bool fixedPitch = false;
    };

    // Whether the face has TrueType outlines (glyf and loca) that can be cut.
    static bool canSubset(const QRawFont& font);
    static Metrics metricsOf(const QRawFont& font);
    // The advance widths of the face's glyphs in thousandths of the em (design metrics).
    static std::vector<int> advanceWidths(const QRawFont& font);

    // A font file holding the glyphs marked in `used` (indexed by glyph id; glyph 0 is always
    // kept); empty when the face's tables cannot be read.
    static QByteArray subset(const QRawFont& font, std::vector<bool> used);
};
