/*
 * Checks how a login password is kept between runs, in an older reversible two-character form and
 * in the current form sealed with a key file. The LegacyForm tests pair a local encoder with
 * decodeLegacy, while the Keys tests drive protect and unprotect directly, then save and load
 * through a SettingsStore that writes login.ini. The key file is the state shared by these calls:
 * protecting creates or replaces it, reading does not, and a value opens only while the key that
 * sealed it is in place. In these checks a value that cannot be opened yields an empty string.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sys/stat.h>

#include "core/accounts/RememberedPassword.h"
#include "core/store/SettingsStore.h"
#include "core/text/Gb18030.h"
#include "support/TempProgramDir.h"

namespace {

// The older writer: two characters per byte, r chosen from 0 to 5.
QString legacyEncode(const QString& password, QRandomGenerator& random) {
    const QString& alphabet = RememberedPassword::legacyAlphabet();
    QString out;
    for (const char ch : toGb18030(password)) {
        // GB18030 bytes above 127 are negative where char is signed; without the cast c could be
        // negative and so could the index.
        const int b = static_cast<unsigned char>(ch);
        const int r = static_cast<int>(random.bounded(6));
        const int c = b ^ r;
        out += alphabet.at(c % 62);
        out += alphabet.at((c / 62) * 8 + r);
    }
    return out;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// GoogleTest builds a new fixture for each test, so no key carries over from one to the next.
// Tests construct their own RememberedPassword objects, which lets two of them share a key file or
// use different ones.
struct Keys : ::testing::Test {
    TempProgramDir program;
    QString keyPath() const { return program.path() + QStringLiteral("/config/sub/login.key"); }
};

// Mixes ASCII, Chinese, quoting characters, an emoji outside the 16-bit range, a single letter and
// a text of exactly 16 bytes. Searches for the plain password in stored data skip entries shorter
// than four UTF-16 units.
const QStringList kPasswords = {
    QStringLiteral("abc123"),  QStringLiteral("中文密码"), QStringLiteral("'%_\\ select --"),
    QStringLiteral("😀 emoji"), QStringLiteral("x"),        QStringLiteral("16bytes!16bytes!"),
};

}  // namespace

TEST(LegacyForm, AlphabetHoldsEachLetterAndDigitOnce) {
    const QString& alphabet = RememberedPassword::legacyAlphabet();
    ASSERT_EQ(alphabet.size(), 62);
    for (const QChar c : alphabet) {
        // isLetterOrNumber also accepts letters of other scripts, hence the ASCII bound. With 62
        // distinct characters, this leaves exactly A-Z, a-z and 0-9; a repeated one would make its
        // index ambiguous when decoding.
        EXPECT_TRUE(c.isLetterOrNumber() && c.unicode() < 128);
        EXPECT_EQ(alphabet.count(c), 1);
    }
}

TEST(LegacyForm, DecodesEveryChoiceOfTheRandomOffset) {
    // Pinned pairs: a changed alphabet order would silently lose every older value.
    EXPECT_EQ(RememberedPassword::decodeLegacy(QStringLiteral("F5")), QStringLiteral("a"));
    // A fixed seed makes a failure repeatable, while the generator running on through the rounds
    // gives the same password different encodings.
    QRandomGenerator random(7);
    for (const QString& password : kPasswords) {
        for (int round = 0; round < 20; ++round) {
            EXPECT_EQ(RememberedPassword::decodeLegacy(legacyEncode(password, random)), password);
        }
    }
}

// A pair of letters can spell more than the encoder ever writes: offsets 6 and 7 fit in three
// bits, and a second index of 61 means 7 * 62 plus up to 61, or 495. Such pairs must be refused,
// not wrapped into a byte. Qt compares null and empty strings as equal, so either result passes.
TEST(LegacyForm, MalformedValuesGiveNothing) {
    const struct {
        const char* what;
        QString value;
    } cases[] = {
        {"empty", QString()},
        {"odd length", QStringLiteral("F5F")},
        {"character outside the alphabet", QStringLiteral("F+")},
        {"Chinese character", QStringLiteral("F中")},
        {"offset above five", QStringLiteral("FK")},
        {"byte above 255", QStringLiteral("oU")},
        {"zero byte", QStringLiteral("4444")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RememberedPassword::decodeLegacy(c.value), QString()) << c.what;
    }
    // Lead byte of a two-byte character with nothing after it.
    QRandomGenerator random(3);
    // Each byte takes two characters, so the first two of the four hold just the first byte.
    QString half = legacyEncode(QStringLiteral("中"), random).left(2);
    EXPECT_EQ(RememberedPassword::decodeLegacy(half), QString());
}

TEST_F(Keys, ProtectedValuesRoundTripAndMakeAPrivateKeyOnFirstUse) {
    RememberedPassword remembered(keyPath());
    EXPECT_FALSE(QFileInfo::exists(keyPath()));
    for (const QString& password : kPasswords) {
        const QString stored = remembered.protect(password);
        ASSERT_FALSE(stored.isEmpty());
        // Random Base64 may hold a very short password by chance; longer ones never appear.
        if (password.size() >= 4) {
            EXPECT_FALSE(stored.contains(password));
        }
        EXPECT_EQ(remembered.unprotect(stored), password);
        // Sealing the same password again must give a different text, so stored values cannot be
        // compared to tell whether passwords match.
        EXPECT_NE(remembered.protect(password), stored) << "each value has its own nonce";
    }
    const QFileInfo key(keyPath());
    ASSERT_TRUE(key.isFile());
    EXPECT_EQ(key.size(), 32);
    EXPECT_TRUE(key.permissions().testFlags(QFile::ReadOwner | QFile::WriteOwner));
    // Masks out the owner's bits and expects nothing left: neither group nor others may read or
    // write the key.
    EXPECT_EQ(QFile::permissions(keyPath()) &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFileDevice::Permissions());
    // Another object on the same key file reads what the first wrote.
    EXPECT_EQ(RememberedPassword(keyPath()).unprotect(remembered.protect(QStringLiteral("密"))),
              QStringLiteral("密"));
}

TEST_F(Keys, ValuesThatDoNotOpenGiveNothing) {
    RememberedPassword remembered(keyPath());
    const QString stored = remembered.protect(QStringLiteral("secret密码"));
    ASSERT_FALSE(stored.isEmpty());
    QByteArray tampered = QByteArray::fromBase64(stored.toLatin1());
    // Flipping a bit of the decoded bytes and encoding them again keeps the text valid Base64, so
    // the value has to be refused for its content. XOR with 1 is certain to change the byte, which
    // writing a fixed one would not be.
    tampered[tampered.size() - 1] = static_cast<char>(tampered.at(tampered.size() - 1) ^ 1);

    const struct {
        const char* what;
        QString value;
    } cases[] = {
        {"junk", QStringLiteral("!!!not a value!!!")},
        {"truncated", stored.left(stored.size() - 6)},
        {"cut to the nonce", stored.left(30)},
        {"one changed byte", QString::fromLatin1(tampered.toBase64())},
        {"Base64 of a few bytes", QStringLiteral("QUJD")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(remembered.unprotect(c.value), QString()) << c.what;
    }
    // Sealed under another user's key.
    RememberedPassword otherUser(program.path() + QStringLiteral("/other/login.key"));
    // At this point otherUser has protected nothing yet; the next line makes it write its own key,
    // and then tries a value from one key against the other.
    EXPECT_EQ(otherUser.unprotect(stored), QString());
    EXPECT_EQ(remembered.unprotect(otherUser.protect(QStringLiteral("x"))), QString());
}

TEST_F(Keys, ReadingNeverMakesAKeyAndABrokenKeyIsReplacedOnWriting) {
    RememberedPassword remembered(keyPath());
    EXPECT_EQ(
        remembered.unprotect(QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")),
        QString());
    EXPECT_FALSE(QFileInfo::exists(keyPath()));

    const QString before = remembered.protect(QStringLiteral("old"));
    QFile::resize(keyPath(), 5);  // damaged key file
    // The same object must notice that the file changed on disk, so a key used earlier cannot
    // simply be kept in memory. Reading only fails here; the protect call that follows puts a full
    // 32-byte key back.
    EXPECT_EQ(remembered.unprotect(before), QString());
    const QString after = remembered.protect(QStringLiteral("new"));
    EXPECT_EQ(QFileInfo(keyPath()).size(), 32);
    EXPECT_EQ(remembered.unprotect(after), QStringLiteral("new"));

    QFile::remove(keyPath());  // key deleted: a new one is made, older values are lost
    const QString fresh = remembered.protect(QStringLiteral("again"));
    EXPECT_EQ(remembered.unprotect(fresh), QStringLiteral("again"));
    EXPECT_EQ(remembered.unprotect(after), QString());
}

TEST_F(Keys, LoginIniHoldsOnlyTheProtectedFormAndForgetsOnRequest) {
    QDir().mkpath(program.dataDir());
    SettingsStore store(program.dataDir());
    RememberedPassword remembered(keyPath());
    const QString name = QStringLiteral("家庭账本");
    for (const QString& password : kPasswords) {
        ASSERT_TRUE(remembered.save(store, name, password, true));
        EXPECT_EQ(remembered.load(store, name), password);
        if (password.size() < 4) {
            continue;  // a letter or two occur in any Base64 text by chance
        }
        const QByteArray ini = fileBytes(store.loginPath());
        // Both encodings are searched because Chinese text has different bytes in each, and one
        // search alone could miss a plain copy.
        EXPECT_FALSE(ini.contains(toGb18030(password)));
        EXPECT_FALSE(ini.contains(password.toUtf8()));
        EXPECT_FALSE(fileBytes(keyPath()).contains(toGb18030(password)));
    }
    // The result tells whether a password is now remembered, so a successful request to forget
    // also returns false. Reading the store directly then shows that the entry itself is empty,
    // not merely unreadable.
    EXPECT_FALSE(remembered.save(store, name, QStringLiteral("pw"), false));
    EXPECT_EQ(store.readLogin(name), QString());
    EXPECT_EQ(remembered.load(store, name), QString());

    // An older value in login.ini still reads.
    QRandomGenerator random(11);
    // Written straight to the store, since save would produce the current form; load has to accept
    // both.
    store.writeLogin(name, legacyEncode(QStringLiteral("旧式密码"), random));
    EXPECT_EQ(remembered.load(store, name), QStringLiteral("旧式密码"));
}

TEST_F(Keys, KeyThatCannotBeWrittenRemembersNothing) {
    QDir().mkpath(program.dataDir());
    SettingsStore store(program.dataDir());
    // The key's folder would have to be made under a plain file: impossible, even for root.
    program.writeData(QStringLiteral("blocker"), "x");
    // The path is joined without a slash, so it leads under the blocker file only if dataDir()
    // ends with one.
    RememberedPassword remembered(program.dataDir() + QStringLiteral("blocker/login.key"));
    RememberedPassword working(keyPath());
    // Puts a readable value in place first, so the failing save below has something to clear. Were
    // it left, a later load with the working key would return a password the user had since
    // replaced.
    ASSERT_TRUE(working.save(store, QStringLiteral("a"), QStringLiteral("pw"), true));

    EXPECT_EQ(remembered.protect(QStringLiteral("pw")), QString());
    EXPECT_FALSE(remembered.save(store, QStringLiteral("a"), QStringLiteral("pw"), true));
    EXPECT_EQ(store.readLogin(QStringLiteral("a")), QString()) << "no stale value is left";
}

TEST_F(Keys, KeyFileOthersCanReadOrChangeIsReplacedAndItsValuesForgotten) {
    RememberedPassword remembered(keyPath());
    // The first four modes each add one permission for group or others. 0700 comes last because
    // its branch leaves the loop body early, without the key being replaced.
    for (const mode_t mode : {0640, 0604, 0620, 0602, 0700}) {
        const QString stored = remembered.protect(QStringLiteral("旧密码"));
        ASSERT_EQ(remembered.unprotect(stored), QStringLiteral("旧密码"));
        ASSERT_EQ(chmod(QFile::encodeName(keyPath()).constData(), mode), 0);
        if (mode == 0700) {
            // Execute permission for the owner gives nobody else anything.
            EXPECT_EQ(remembered.unprotect(stored), QStringLiteral("旧密码"));
            continue;
        }
        EXPECT_EQ(remembered.unprotect(stored), QString()) << std::oct << mode;
        const QString fresh = remembered.protect(QStringLiteral("新密码"));
        EXPECT_EQ(remembered.unprotect(fresh), QStringLiteral("新密码")) << std::oct << mode;
        // Shows that a new key was made: resetting the old file's mode to 0600 would have let this
        // value open again.
        EXPECT_EQ(remembered.unprotect(stored), QString()) << std::oct << mode;
        struct stat info {};
        ASSERT_EQ(stat(QFile::encodeName(keyPath()).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << std::oct << mode;
    }
}

TEST_F(Keys, AccountNamesThatCannotBeKeysAreNeverWritten) {
    QDir().mkpath(program.dataDir());
    SettingsStore store(program.dataDir());
    RememberedPassword remembered(keyPath());
    ASSERT_TRUE(remembered.save(store, QStringLiteral("a"), QStringLiteral("pw-a"), true));
    ASSERT_TRUE(remembered.save(store, QStringLiteral("账本账户"), QStringLiteral("pw-b"), true));
    const QByteArray before = fileBytes(store.loginPath());
    const QStringList names = {
        QStringLiteral("a=b"),        QStringLiteral("=a"),
        QStringLiteral("[账本账户]"), QStringLiteral("[a"),
        QStringLiteral(";a"),         QStringLiteral(" a"),
        QStringLiteral("a\t"),        QStringLiteral("x\na=evil"),
        QStringLiteral("x\r\n[s]"),   QString(),
    };
    for (const QString& name : names) {
        EXPECT_FALSE(RememberedPassword::canRemember(name)) << name.toStdString();
        // Forgetting is refused as well, because it too would have to address an entry by this
        // name.
        for (const bool remember : {true, false}) {
            EXPECT_FALSE(remembered.save(store, name, QStringLiteral("pw-x"), remember))
                << name.toStdString();
        }
        EXPECT_EQ(remembered.load(store, name), QString()) << name.toStdString();
    }
    // Comparing the whole file catches an added line as well as a change to an existing entry,
    // after two save attempts for each name.
    EXPECT_EQ(fileBytes(store.loginPath()), before);
    EXPECT_EQ(remembered.load(store, QStringLiteral("a")), QStringLiteral("pw-a"));
    EXPECT_EQ(remembered.load(store, QStringLiteral("账本账户")), QStringLiteral("pw-b"));
    // Such names in a file written elsewhere are never read as another account's line.
    QFile file(store.loginPath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    // Appended directly, since save refuses this name. Split at its first equals sign the line
    // would be a second entry for "a", yet "a" must still load pw-a and "a=b" must load nothing.
    file.write(toGb18030(QStringLiteral("a=b=") + remembered.protect(QStringLiteral("pw-ab")) +
                         QStringLiteral("\r\n")));
    file.close();
    EXPECT_EQ(remembered.load(store, QStringLiteral("a=b")), QString());
    EXPECT_EQ(remembered.load(store, QStringLiteral("a")), QStringLiteral("pw-a"));
    // Brackets and semicolons are refused only at the start of a name, as in "[a" and ";a";
    // further in they are allowed.
    EXPECT_TRUE(RememberedPassword::canRemember(QStringLiteral("a[b];c")));
}
