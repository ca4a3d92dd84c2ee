/*
 * Checks that pngFromDataUrl() decodes a base64 PNG data URL and returns empty bytes for each
 * malformed input listed.
 */
#include <gtest/gtest.h>

#include "core/charts/ChartImage.h"

using ChartImage::pngFromDataUrl;

TEST(ChartImage, OnlyAPngDataAddressGivesBytes) {
    // Only the signature is genuine: what follows is no decodable image, so acceptance rests on
    // the first eight bytes.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("IHDR rest");
    const QString good = QStringLiteral("data:image/png;base64,") + png.toBase64();
    EXPECT_EQ(pngFromDataUrl(good), png);
    const struct {
        const char* what;
        QString url;
    } bad[] = {
        {"empty", QString()},
        {"another type", QStringLiteral("data:image/jpeg;base64,") + png.toBase64()},
        {"not base64", QStringLiteral("data:image/png;base64,*&^%")},
        {"no PNG signature",
         QStringLiteral("data:image/png;base64,") + QByteArray("GIF89a").toBase64()},
        {"a remote address", QStringLiteral("https://example.com/a.png")},
    };
    for (const auto& c : bad) {
        EXPECT_TRUE(pngFromDataUrl(c.url).isEmpty()) << c.what;
    }
}
