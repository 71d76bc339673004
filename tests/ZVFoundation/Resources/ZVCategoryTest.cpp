/*
 * Checks the reading and writing of enciphered resources: a container is the marker zvrx followed
 * by AES-128-CBC cipher text. ZVMetaDataUTF8 makes a container from plain bytes, and the
 * ZVMetaData overloads turn bytes or files back into data, text or property list values, passing
 * on content without the marker as it is. The openssl and plistutil tools supply independent input
 * and results, so both must be installed. Key and vector outlast a single call, so the fixture
 * clears them before and after each test.
 */
#include <ZVFoundation/Resources/NSData+ZVCategory.h>
#include <ZVFoundation/Resources/NSDictionary+ZVCategory.h>
#include <ZVFoundation/Resources/NSString+ZVCategory.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/UserDefaults.h>

#include <tests/support/Files.h>
#include <tests/support/ToolRun.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace ZVCategory;
using platform::Value;

// Every case starts from the default key: nothing set, no setting.
class ResourceCipherTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset()
    {
        // A null array takes back a key or vector that was set. The user default and the bundle
        // entry must go as well, since either can replace the built-in key.
        ZVSetMetaData(QByteArray());
        ZVSetMetaDataUTF8(QByteArray());
        platform::UserDefaults::standard().removeObject(ZVResourceKeyDefaultsKey);
        platform::Bundle::mainBundle().setInfoValue(ZVResourceKeyDefaultsKey, Value());
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        tftest::writeFile(path, bytes);
        return path;
    }

    // The cipher text the OpenSSL command line makes of `plain`.
    static QByteArray opensslEnc(const QByteArray& plain, const QByteArray& key, const QByteArray& iv,
                                 const QStringList& extra = {})
    {
        // Given -K and -iv in hex, openssl derives nothing from a passphrase and writes no salt
        // header, so its output is bare cipher text that can follow the marker directly. The extra
        // arguments serve for -nopad.
        const auto openssl = tftest::runInstalledTool(QStringLiteral("openssl"),
                                                      QStringList{QStringLiteral("enc"), QStringLiteral("-aes-128-cbc"),
                                                                  QStringLiteral("-K"), QString::fromLatin1(key.toHex()),
                                                                  QStringLiteral("-iv"), QString::fromLatin1(iv.toHex())} + extra,
                                                      {.input = plain, .timeoutMs = 10000});
        // An empty result means that the tool is missing or failed; padded cipher text is at least
        // one block long, so the two cannot be confused.
        return openssl && openssl->succeeded() ? openssl->output : QByteArray();
    }

    QTemporaryDir dir;
};

// The two escaped bytes are one accented letter in UTF-8, which shows whether the readers decode
// the text properly.
const QByteArray kPlist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<plist version=\"1.0\"><dict><key>name</key><string>Gloom \xc3\xa9</string>"
                          "<key>passes</key><integer>3</integer></dict></plist>\n";

TEST_F(ResourceCipherTest, OpensslContainerReadsBackAsDataAndText)
{
    // Nothing is set at this point, so this is the built-in key.
    const QByteArray key = ZVGetMetaData();
    ASSERT_EQ(key.size(), 16);
    EXPECT_EQ(ZVGetMetaDataUTF8(), key) << "the initialisation vector defaults to the key";

    const QByteArray cipherText = opensslEnc(kPlist, key, key);
    ASSERT_FALSE(cipherText.isEmpty()) << "openssl enc failed";
    const QByteArray container = QByteArray("zvrx") + cipherText;

    EXPECT_TRUE(ZVHasMetaData(container));
    EXPECT_EQ(ZVMetaData(container), kPlist);
    // CBC with a fixed key and vector is deterministic: our enciphering is byte for byte
    // what the tool makes.
    EXPECT_EQ(ZVMetaDataUTF8(kPlist), container);

    const QString path = write(QStringLiteral("Gloom.filter"), container);
    EXPECT_EQ(ZVMetaDataContentsOfFile(path), kPlist);
    EXPECT_EQ(ZVMetaData(path, QStringConverter::Utf8), QString::fromUtf8(kPlist));
    // Without an encoding argument the same name parses the file as a property list.
    const Value plist = ZVMetaData(path);
    ASSERT_EQ(plist.kind(), Value::Kind::Map);
    EXPECT_EQ(plist.toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Gloom \u00e9"));
    EXPECT_EQ(plist.toMap().value(QStringLiteral("passes")), Value(3));
}

TEST_F(ResourceCipherTest, DictionaryReaderTakesEitherFormatAndAnyTopLevelType)
{
    const QString tool = tftest::installedTool(QStringLiteral("plistutil"));
    ASSERT_FALSE(tool.isEmpty());
    const QString xml = write(QStringLiteral("list.plist"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                             "<plist version=\"1.0\"><array><string>blur</string>"
                                                             "<real>2.5</real></array></plist>\n");
    const QString binary = dir.filePath(QStringLiteral("list.bplist"));
    ASSERT_TRUE(tftest::ranSuccessfully(
        tftest::runTool(tool, {QStringLiteral("-i"), xml, QStringLiteral("-o"), binary, QStringLiteral("-f"), QStringLiteral("bin")})));
    QFile binaryFile(binary);
    ASSERT_TRUE(binaryFile.open(QIODevice::ReadOnly));
    const QByteArray binaryBytes = binaryFile.readAll();
    // Makes sure the tool really wrote the binary format; otherwise the checks below would read
    // XML twice.
    ASSERT_TRUE(binaryBytes.startsWith("bplist"));

    const Value expected(platform::ValueList{Value("blur"), Value(2.5)});
    EXPECT_EQ(ZVMetaData(xml), expected);
    EXPECT_EQ(ZVMetaData(binary), expected);
    // The binary list inside a container: deciphering comes first, then the format is recognised
    // from the plain bytes.
    EXPECT_EQ(ZVMetaData(write(QStringLiteral("list.zvrx"), ZVMetaDataUTF8(binaryBytes))), expected);

    // Unreadable content gives a nil value, whether it is plain or enciphered. The marker with
    // nothing after it does not count as a container and is no property list either.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("zvrx"), QByteArray("not a property list"), ZVMetaDataUTF8("not a property list")})
        EXPECT_TRUE(ZVMetaData(write(QStringLiteral("bad"), bytes)).isNil()) << bytes.constData();
    EXPECT_TRUE(ZVMetaData(dir.filePath(QStringLiteral("missing"))).isNil());
}

TEST_F(ResourceCipherTest, FilesWithoutTheMarkerPassThrough)
{
    // Near misses of the marker: too short, nothing behind it, a capital letter, a blank in front.
    // None of them may be taken for a container.
    const QByteArray cases[] = {
        "", "zvr", "zvrx", "Zvrx0123456789abcdef", " zvrx0123456789abcdef", kPlist,
    };
    for (const QByteArray& bytes : cases) {
        EXPECT_FALSE(ZVHasMetaData(bytes)) << bytes.constData();
        EXPECT_EQ(ZVMetaData(bytes), bytes) << bytes.constData();
        const QString path = write(QStringLiteral("plain"), bytes);
        EXPECT_EQ(ZVMetaDataContentsOfFile(path), bytes) << bytes.constData();
        EXPECT_EQ(ZVMetaData(path, QStringConverter::Utf8), QString::fromUtf8(bytes)) << bytes.constData();
    }
}

TEST_F(ResourceCipherTest, DamagedContainersFailCleanly)
{
    const QByteArray key = ZVGetMetaData();
    // 40 bytes are padded to 48, so the container has 52. One byte less leaves 47 bytes of cipher
    // text, no whole number of blocks. Sixteen less leave 32, which decipher to 'a's, and 'a' is
    // 97 while a padding byte lies between 1 and 16.
    const QByteArray whole = ZVMetaDataUTF8(QByteArray(40, 'a'));
    // A full block whose last byte, 0, is no PKCS#7 padding.
    const QByteArray badPadding = opensslEnc(QByteArray(16, '\0'), key, key, {QStringLiteral("-nopad")});
    ASSERT_EQ(badPadding.size(), 16);
    // A different key shows up in the padding of what is deciphered. Key and text are fixed, so
    // the outcome is the same on every run.
    QByteArray otherKey(16, 'k');

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"one byte after the marker", QByteArray("zvrx") + 'x'},
        {"not whole blocks", whole.left(whole.size() - 1)},
        // Cut after a block of content: the last block left holds 'a's, no padding.
        {"a block short", whole.left(whole.size() - 16)},
        {"bad padding", QByteArray("zvrx") + badPadding},
        {"another key", QByteArray("zvrx") + opensslEnc("a secret shader", otherKey, otherKey)},
    };
    for (const auto& c : cases) {
        // The marker must be recognised first, so that the failures below come from the damage and
        // not from a missing marker.
        ASSERT_TRUE(ZVHasMetaData(c.bytes)) << c.name;
        // The data addition hands back what it was given ...
        EXPECT_EQ(ZVMetaData(c.bytes), c.bytes) << c.name;
        // ... and the readers give nothing rather than cipher text.
        const QString path = write(QStringLiteral("damaged"), c.bytes);
        EXPECT_FALSE(ZVMetaDataContentsOfFile(path).has_value()) << c.name;
        EXPECT_FALSE(ZVMetaData(path, QStringConverter::Latin1).has_value()) << c.name;
        EXPECT_TRUE(ZVMetaData(path).isNil()) << c.name;
    }
}

TEST_F(ResourceCipherTest, RoundTripOfEveryLength)
{
    // The lengths lie on both sides of the 16-byte block limits, where the amount of padding
    // changes.
    for (int size : {0, 1, 15, 16, 17, 31, 32, 1000}) {
        QByteArray plain(size, Qt::Uninitialized);
        // 37 is odd, so the bytes run through all 256 values before they repeat, and neighbouring
        // blocks differ.
        for (int i = 0; i < size; ++i)
            plain[i] = char(i * 37 + 11);
        const QByteArray container = ZVMetaDataUTF8(plain);
        EXPECT_TRUE(ZVHasMetaData(container)) << size;
        // Padding adds 1 to 16 bytes, a whole block when the length already fits: 15 bytes give 4
        // + 16 = 20, and 16 bytes give 4 + 32 = 36.
        EXPECT_EQ(container.size(), 4 + (size / 16 + 1) * 16) << size;
        // Shorter plain texts are left out, since a byte or two could turn up in the cipher text
        // by chance.
        if (size >= 16) {
            EXPECT_FALSE(container.contains(plain.left(16))) << size;
        }
        EXPECT_EQ(ZVMetaData(container), plain) << size;
    }
}

TEST_F(ResourceCipherTest, SetKeyAndVectorArePaddedOrCut)
{
    const QByteArray builtIn = ZVGetMetaData();
    // A key set by call is brought to 16 bytes: "abc" gets 13 zero bytes behind it, and a key of
    // 19 bytes loses its last three.
    const struct {
        QByteArray given;
        QByteArray used;
    } cases[] = {
        {"", QByteArray(16, '\0')},
        {"abc", QByteArray("abc") + QByteArray(13, '\0')},
        {"0123456789abcdef", "0123456789abcdef"},
        {"0123456789abcdefXYZ", "0123456789abcdef"},
    };
    for (const auto& c : cases) {
        ZVSetMetaData(c.given);
        EXPECT_EQ(ZVGetMetaData(), c.used) << c.given.constData();
        EXPECT_EQ(ZVGetMetaDataUTF8(), c.used) << "the vector follows a key that was set";
        // The vector is fitted in the same way: "abciv" has 5 bytes and is filled up, while
        // "0123456789abcdefiv" has 18 and is cut.
        ZVSetMetaDataUTF8(c.given + "iv");
        EXPECT_EQ(ZVGetMetaDataUTF8().size(), 16);
        EXPECT_EQ(ZVMetaData(ZVMetaDataUTF8("shader")), "shader");
        // Takes the vector back, so that in the next row it follows the key again.
        ZVSetMetaDataUTF8(QByteArray());
    }
    ZVSetMetaData(QByteArray());
    EXPECT_EQ(ZVGetMetaData(), builtIn);
}

TEST_F(ResourceCipherTest, KeySettingReplacesTheBuiltInKey)
{
    const QByteArray builtIn = ZVGetMetaData();
    const QByteArray userKey = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QByteArray bundleKey = QByteArray::fromHex("ffeeddccbbaa99887766554433221100");

    platform::Bundle::mainBundle().setInfoValue(ZVResourceKeyDefaultsKey, Value(QString::fromLatin1(bundleKey.toHex())));
    EXPECT_EQ(ZVGetMetaData(), bundleKey);
    // The bundle entry stays in place, so this shows which of the two wins. Upper-case hex digits
    // are accepted too.
    platform::UserDefaults::standard().setString(ZVResourceKeyDefaultsKey, QString::fromLatin1(userKey.toHex().toUpper()));
    EXPECT_EQ(ZVGetMetaData(), userKey) << "the user default comes before the bundle";
    EXPECT_EQ(ZVGetMetaDataUTF8(), userKey);

    // A resource enciphered by the tool with the configured key reads back.
    const QByteArray cipherText = opensslEnc(kPlist, userKey, userKey);
    ASSERT_FALSE(cipherText.isEmpty());
    EXPECT_EQ(ZVMetaData(QByteArray("zvrx") + cipherText), kPlist);

    // Malformed settings fall back to the built-in key.
    platform::Bundle::mainBundle().setInfoValue(ZVResourceKeyDefaultsKey, Value());
    // The texts hold 2 bytes, 17 bytes, and 16 bytes with a pair that is not hex. Unlike a key set
    // by call, a setting of the wrong length is neither filled up nor cut.
    for (const char* text : {"0011", "00112233445566778899aabbccddeeffAA", "zz112233445566778899aabbccddeeff"}) {
        platform::UserDefaults::standard().setString(ZVResourceKeyDefaultsKey, QString::fromLatin1(text));
        EXPECT_EQ(ZVGetMetaData(), builtIn) << text;
    }
}

TEST_F(ResourceCipherTest, TextReaderFailures)
{
    // A missing file, a folder and a null path give no text at all, as distinct from an empty one.
    EXPECT_FALSE(ZVMetaData(dir.filePath(QStringLiteral("missing")), QStringConverter::Utf8).has_value());
    EXPECT_FALSE(ZVMetaData(dir.path(), QStringConverter::Utf8).has_value()) << "a folder";
    EXPECT_FALSE(ZVMetaData(QString(), QStringConverter::Utf8).has_value());

    // Bytes that are not UTF-8, plain and enciphered: nothing in UTF-8, text in Latin-1.
    const QByteArray notUtf8 = "caf\xe9 \xff";
    for (const QByteArray& bytes : {notUtf8, ZVMetaDataUTF8(notUtf8)}) {
        const QString path = write(QStringLiteral("latin1.txt"), bytes);
        EXPECT_FALSE(ZVMetaData(path, QStringConverter::Utf8).has_value());
        EXPECT_EQ(ZVMetaData(path, QStringConverter::Latin1), QString::fromLatin1(notUtf8));
    }
}

}  // namespace
