/*
 * Gets a drawn chart out of its web page as picture bytes: captureScript asks the page's renderer
 * for a data address, and pngFromDataUrl turns that answer into PNG bytes or an empty array.
 */
#include "core/charts/ChartImage.h"

namespace ChartImage {

namespace {

const QString kPngPrefix = QStringLiteral("data:image/png;base64,");
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

}  // namespace

QString captureScript() {
    return QStringLiteral(
               "(function () {\n"
               "  var element = document.getElementById('main');\n"
               "  var chart = element ? echarts.getInstanceByDom(element) : null;\n"
               "  return chart ? chart.getDataURL({type: 'png', pixelRatio: %1, "
               "backgroundColor: '#ffffff', excludeComponents: ['toolbox']}) : '';\n"
               "})()")
        .arg(kPixelRatio);
}

QByteArray pngFromDataUrl(const QString& url) {
    if (!url.startsWith(kPngPrefix)) {
        return {};
    }
    // The abort option makes a stray character fail the decoding; without it Qt skips such
    // characters and returns altered bytes.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        QStringView(url).mid(kPngPrefix.size()).toLatin1(),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !decoded.decoded.startsWith(kPngSignature)) {
        return {};
    }
    return decoded.decoded;
}

}  // namespace ChartImage
