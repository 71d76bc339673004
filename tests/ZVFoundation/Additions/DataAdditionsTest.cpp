/*
 * Checks compression to gzip and decompression of both gzip and zlib streams by round trips, then
 * feeds damaged and oversized input and formats bytes as hexadecimal. Compressed output also goes
 * to the external gzip tool, so a mistake shared by both directions would still show. The sample
 * text is the same on each call, and a direct call to zlib supplies a stream that the tested code
 * did not write.
 */
#include <ZVFoundation/Additions/NSData+ZVAdditions.h>

#include <tests/support/ToolRun.h>

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <zlib.h>

namespace {

using namespace ZVAdditions;

QByteArray sampleData()
{
    QByteArray text;
    for (int i = 0; i < 5000; ++i)
        text += "line " + QByteArray::number(i) + " of the comic index\n";
    return text;
}

// zlib's own format (not gzip), as other writers produce it.
QByteArray zlibFormat(const QByteArray& data)
{
    uLongf length = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    ::compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), 9);
    // compress2 replaces length, at first the worst-case capacity, with the number of bytes it
    // wrote; what lies beyond is uninitialised.
    out.truncate(qsizetype(length));
    return out;
}

TEST(DataAdditions, CompressGivesGzipThatGzipReads)
{
    const QByteArray data = sampleData();
    const QByteArray packed = compress(data);
    ASSERT_FALSE(packed.isEmpty());
    EXPECT_EQ(packed.left(2), QByteArray("\x1f\x8b"));
    EXPECT_LT(packed.size(), data.size());
    const tftest::ToolResult gzip = tftest::runTool(QStringLiteral("gzip"), {QStringLiteral("-dc")}, {.input = packed});
    ASSERT_TRUE(gzip.ran);
    EXPECT_EQ(gzip.output, data);
}

TEST(DataAdditions, DecompressGzipAndZlib)
{
    const QByteArray data = sampleData();
    EXPECT_EQ(decompress(compress(data)), data);
    EXPECT_EQ(decompress(zlibFormat(data)), data);
    // Random bytes hardly compress: the result fits the first buffer.
    QByteArray noise(3000, Qt::Uninitialized);
    // The range is counted in 32-bit words: 3000 / 4 = 750, which fills the buffer exactly.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    EXPECT_EQ(decompress(compress(noise)), noise);
    // A tiny input that expands a thousandfold: the buffer keeps growing.
    const QByteArray zeros(200000, '\0');
    const QByteArray packedZeros = compress(zeros);
    EXPECT_LT(packedZeros.size(), 1000);
    EXPECT_EQ(decompress(packedZeros), zeros);
    EXPECT_TRUE(compress(QByteArray()).isEmpty());
    EXPECT_TRUE(decompress(QByteArray()).isEmpty());
}

TEST(DataAdditions, DamagedOrOversizedInputGivesNothing)
{
    const QByteArray packed = compress(sampleData());
    const QByteArray bad[] = {
        packed.left(packed.size() / 2),   // ends early
        QByteArray("x"),                  // one byte: no header
        QByteArray("\x1f\x8b\x08\x00", 4),
        QByteArray(64, 'z'),
    };
    for (const QByteArray& data : bad)
        EXPECT_TRUE(decompress(data).isNull()) << data.size();
    // The limit is inclusive: 100000 bytes exceed 50000 and give null, while a limit of exactly
    // 100000 lets them through.
    EXPECT_TRUE(decompress(compress(QByteArray(100000, 'a')), 50000).isNull());
    EXPECT_EQ(decompress(compress(QByteArray(100000, 'a')), 100000).size(), 100000);
}

TEST(DataAdditions, HexadecimalString)
{
    // The length is explicit because the first byte is zero and would otherwise end the string.
    EXPECT_EQ(hexadecimalString(QByteArray("\x00\x0f\xa0\xff", 4)), QStringLiteral("000fa0ff"));
    EXPECT_EQ(hexadecimalString(QByteArray()), QString(""));
}

}  // namespace
