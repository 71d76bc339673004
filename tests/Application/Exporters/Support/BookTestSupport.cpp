#include <tests/Application/Exporters/Support/BookTestSupport.h>

#include <QPainter>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace booktest {

QString buildPath(const QString& relative)
{
    return QStringLiteral(TF_BUILD_DIR "/") + relative;
}

tftest::ToolResult epubcheck(const QString& path)
{
    tftest::ToolOptions options;
    options.timeoutMs = 180000;
    options.mergeOutput = true;
    return tftest::runTool(QStringLiteral("java"), {QStringLiteral("-jar"), QStringLiteral("/usr/share/java/epubcheck.jar"), path},
                           options);
}

::testing::AssertionResult passesEpubcheck(const QString& path)
{
    const tftest::ToolResult result = epubcheck(path);
    if (result.succeeded() && result.output.contains("Messages: 0 fatals / 0 errors / 0 warnings"))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "epubcheck " << path.toStdString() << " (exit " << result.exitCode << "):\n"
                                         << result.output.toStdString();
}

bool obeyFilePermissions()
{
    if (geteuid() != 0)
        return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    const unsigned overriding = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH | 1u << CAP_FOWNER;
    data[0].effective &= ~overriding;
    return syscall(SYS_capset, &header, data) == 0;
}

QImage contactSheet(const QList<LabelledPicture>& pictures, int columns, int cellWidth)
{
    const int margin = 12, labelHeight = 22;
    const int cellHeight = cellWidth * 3 / 2;
    const int rows = int((pictures.size() + columns - 1) / columns);
    QImage sheet(margin + columns * (cellWidth + margin), margin + rows * (cellHeight + labelHeight + margin),
                 QImage::Format_RGB32);
    sheet.fill(QColor(70, 70, 76));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const int x = margin + int(i % columns) * (cellWidth + margin);
        const int y = margin + int(i / columns) * (cellHeight + labelHeight + margin);
        QImage picture = QImage::fromData(pictures[i].encoded);
        if (!picture.isNull()) {
            picture = picture.scaled(cellWidth, cellHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter.drawImage(x + (cellWidth - picture.width()) / 2, y + (cellHeight - picture.height()) / 2, picture);
        } else {
            painter.fillRect(x, y, cellWidth, cellHeight, Qt::red);
        }
        painter.setPen(Qt::white);
        painter.drawText(QRect(x, y + cellHeight, cellWidth, labelHeight), Qt::AlignCenter, pictures[i].label);
    }
    return sheet;
}

}  // namespace booktest
