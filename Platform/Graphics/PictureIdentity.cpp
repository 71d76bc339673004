#include <Platform/Graphics/PictureIdentity.h>

#include <QColorSpace>
#include <QCryptographicHash>
#include <QHash>

#include <deque>
#include <mutex>

namespace platform {

namespace {

// Cache keys are never reused in a process (a serial number for each picture's data
// and a count of its write accesses): an entry can only go stale by the picture being
// written to or freed, when its key is never asked for again.
struct ContentNames {
    std::mutex lock;
    QHash<qint64, QByteArray> names;
    std::deque<qint64> order;   // oldest first
};

ContentNames& contentNames()
{
    // Never freed: pictures may still be drawn while the program ends.
    static auto* names = new ContentNames;
    return *names;
}

QByteArray layoutOf(const QImage& picture)
{
    return QByteArray::number(picture.width()) + 'x' + QByteArray::number(picture.height()) + '-'
        + QByteArray::number(int(picture.format())) + '-' + QByteArray::number(picture.bytesPerLine());
}

// The colour space travels with the pixels: the same pixels in another space are
// another picture.
QByteArray colourSpaceOf(const QImage& picture)
{
    const QColorSpace space = picture.colorSpace();
    if (!space.isValid())
        return QByteArrayLiteral("none");
    if (space.primaries() != QColorSpace::Primaries::Custom && space.transferFunction() != QColorSpace::TransferFunction::Custom)
        return QByteArray::number(int(space.primaries())) + '.' + QByteArray::number(int(space.transferFunction())) + '.'
            + QByteArray::number(space.gamma());
    return "icc." + QCryptographicHash::hash(space.iccProfile(), QCryptographicHash::Sha256).toHex();
}

}  // namespace

QByteArray PictureIdentity::of(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const qint64 key = picture.cacheKey();
    {
        ContentNames& names = contentNames();
        std::lock_guard guard(names.lock);
        const auto found = names.names.constFind(key);
        if (found != names.names.cend())
            return *found + '-' + colourSpaceOf(picture);
    }
    return "picture-" + QByteArray::number(key, 16) + '-' + colourSpaceOf(picture);
}

void PictureIdentity::rememberContent(const QImage& picture, const QByteArray& content)
{
    if (picture.isNull() || content.isEmpty())
        return;
    const qint64 key = picture.cacheKey();
    const QByteArray name = "content-" + content + '-' + layoutOf(picture);
    ContentNames& names = contentNames();
    std::lock_guard guard(names.lock);
    if (!names.names.contains(key))
        names.order.push_back(key);
    names.names.insert(key, name);
    while (names.order.size() > size_t(capacity)) {
        names.names.remove(names.order.front());
        names.order.pop_front();
    }
}

}  // namespace platform
