#include <ZVFoundation/Services/ZVNotificationCategory.h>

QString ZVNotificationCategory(const char* functionName, const QString& suffix)
{
    QString name = QString::fromUtf8(functionName ? functionName : "");
    // Compilers spell a function's name differently: clang writes an anonymous namespace
    // "(anonymous namespace)" (GCC "{anonymous}"), whose parenthesis is no parameter
    // list, and "const char *" for GCC's "const char*". The same function gives the same
    // category with either.
    name.replace(QStringLiteral("(anonymous namespace)"), QStringLiteral("{anonymous}"));
    QString category;
    if (name.startsWith(u'-') || name.startsWith(u'+')) {
        // "-[Class(Category) selector]": the class name.
        const QString text = name.mid(2);
        qsizetype end = text.indexOf(u'(');
        if (end < 0)
            end = text.indexOf(u' ');
        category = text.left(end);
    } else {
        const QString head = name.left(name.indexOf(u'('));
        // A C++ member's qualified name ends the text before its parameters (after the
        // return type, which may hold blanks): its class is all before the last "::".
        QString qualified = head.mid(head.lastIndexOf(u' ') + 1);
        while (qualified.startsWith(u'*') || qualified.startsWith(u'&'))
            qualified.remove(0, 1);
        const qsizetype scope = qualified.lastIndexOf(QStringLiteral("::"));
        if (scope > 0) {
            category = qualified.left(scope);
        } else {
            const qsizetype blank = head.indexOf(u' ');
            category = blank < 0 ? head : head.mid(blank);
        }
    }
    return suffix.isNull() ? category : category + u':' + suffix;
}
