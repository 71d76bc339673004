#include <ZVFoundation/Resources/NSData+ZVCategory.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/UserDefaults.h>

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <openssl/evp.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>

namespace ZVCategory {

namespace {

constexpr int kBlockSize = 16;
constexpr qsizetype kMarkerSize = sizeof(ZVMetaDataMarker) - 1;

// The built-in key is the running exclusive-or of these words, each written
// little-endian. It is only the shipped default: the setting replaces it.
constexpr std::array<std::uint32_t, 4> kKeyTable = {0x6e6f6f54u, 0x1d0b0912u, 0x5a3c7e21u, 0x0f4d2b61u};

QByteArray builtInKey()
{
    QByteArray key(kBlockSize, '\0');
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < kKeyTable.size(); ++i) {
        word = i == 0 ? kKeyTable[0] : word ^ kKeyTable[i];
        qToLittleEndian(word, key.data() + 4 * i);
    }
    return key;
}

QByteArray toBlock(const QByteArray& data)
{
    QByteArray block = data.left(kBlockSize);
    block.append(kBlockSize - block.size(), '\0');
    return block;
}

struct CipherState {
    std::mutex lock;
    QByteArray key;   // null: the configured or built-in key
    QByteArray iv;    // null: the key

    void set(QByteArray CipherState::*field, const QByteArray& data)
    {
        std::lock_guard guard(lock);
        this->*field = data.isNull() ? QByteArray() : toBlock(data);
    }
    QByteArray get(QByteArray CipherState::*field)
    {
        std::lock_guard guard(lock);
        return this->*field;
    }
};

CipherState& cipherState()
{
    static CipherState state;
    return state;
}

// The key text of the setting, when there is one and it is well-formed.
QByteArray configuredKey()
{
    QString text = platform::UserDefaults::standard().stringForKey(ZVResourceKeyDefaultsKey);
    if (text.isEmpty())
        text = platform::Bundle::mainBundle().objectForInfoDictionaryKey(ZVResourceKeyDefaultsKey).toString();
    if (text.isEmpty())
        return {};
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    if (!hex.match(text.trimmed()).hasMatch()) {
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true))
            ZV_WARN(QStringLiteral("The setting %1 is not 32 hexadecimal digits; the built-in key is used").arg(ZVResourceKeyDefaultsKey));
        return {};
    }
    return QByteArray::fromHex(text.trimmed().toLatin1());
}

QByteArray defaultKey()
{
    QByteArray key = configuredKey();
    return key.isEmpty() ? builtInKey() : key;
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// AES-128-CBC with PKCS#7 padding over the whole input; false on any failure of the
// cipher (a length that is not whole blocks, wrong padding).
bool runCipher(bool encrypt, QByteArrayView input, QByteArray* output)
{
    if (input.size() > INT_MAX - 2 * kBlockSize)
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return false;
    const QByteArray key = ZVGetMetaData();
    const QByteArray iv = ZVGetMetaDataUTF8();
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, keyBytes, ivBytes, encrypt ? 1 : 0) != 1)
        return false;

    // Both directions may write up to one block more than they read.
    QByteArray out(input.size() + kBlockSize, Qt::Uninitialized);
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        return false;
    if (EVP_CipherFinal_ex(ctx.get(), outBytes + written, &last) != 1)
        return false;
    out.truncate(written + last);
    *output = std::move(out);
    return true;
}

bool decipherContainer(const QByteArray& container, QByteArray* plain)
{
    if (runCipher(false, QByteArrayView(container).sliced(kMarkerSize), plain))
        return true;
    ZV_WARN(QStringLiteral("An enciphered resource of %1 bytes does not decipher").arg(container.size()));
    return false;
}

}  // namespace

void ZVSetMetaData(const QByteArray& data)
{
    cipherState().set(&CipherState::key, data);
}

void ZVSetMetaDataUTF8(const QByteArray& data)
{
    cipherState().set(&CipherState::iv, data);
}

QByteArray ZVGetMetaData()
{
    const QByteArray key = cipherState().get(&CipherState::key);
    return key.isNull() ? defaultKey() : key;
}

QByteArray ZVGetMetaDataUTF8()
{
    const QByteArray iv = cipherState().get(&CipherState::iv);
    return iv.isNull() ? ZVGetMetaData() : iv;
}

bool ZVHasMetaData(const QByteArray& data)
{
    return data.size() > kMarkerSize && data.startsWith(ZVMetaDataMarker);
}

QByteArray ZVMetaData(const QByteArray& data)
{
    QByteArray plain;
    return ZVHasMetaData(data) && decipherContainer(data, &plain) ? plain : data;
}

QByteArray ZVMetaDataUTF8(const QByteArray& data)
{
    QByteArray cipherText;
    if (!runCipher(true, data, &cipherText))
        return data;
    return QByteArray(ZVMetaDataMarker, kMarkerSize) + cipherText;
}

std::optional<QByteArray> ZVMetaDataContentsOfFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (!ZVHasMetaData(content))
        return content;
    // A container that does not decipher is a damaged resource: its cipher text must
    // not reach a reader as if it were the content.
    QByteArray plain;
    if (!decipherContainer(content, &plain))
        return std::nullopt;
    return plain;
}

}  // namespace ZVCategory
