#pragma once

#include <QByteArray>
#include <QString>

// Text at the program's byte boundaries (settings files, list files, exports, password
// digests, lengths typed by the user) is GB18030: byte-identical to GBK for every GBK
// character, and able to carry everything else.

QByteArray toGb18030(const QString& text);
QString fromGb18030(const QByteArray& bytes);

// Length of a text in GB18030 bytes: a Chinese character counts two.
int gbLength(const QString& text);

// Lowercase hexadecimal MD5 of the text's GB18030 bytes (the stored password digest).
QString passwordDigest(const QString& password);
