#include <ZVAppKit/Find/ZVFindPanel.h>

#include <ZVFoundation/Services/ZVNotificationCategory.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/ClassInfo.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace ZVAppKit {

namespace {

// The panel's "delegate" as a key-value property, so the referrer registry can clear
// it: the delegate's stand-in object (held weakly) and the delegate itself, which is
// answered only while the stand-in lives.
class FindPanelDelegateHolder : public platform::Object {
public:
    static const platform::ClassInfo& staticClassInfo()
    {
        static const platform::ClassInfo info = platform::ClassBuilder<FindPanelDelegateHolder, platform::Object>("ZVFindPanelDelegateHolder")
                                                    .property("delegate", &FindPanelDelegateHolder::delegateObject,
                                                              &FindPanelDelegateHolder::setDelegateObject)
                                                    .build();
        return info;
    }
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    std::weak_ptr<platform::Object> delegateObject() const { return m_object; }
    void setDelegateObject(std::weak_ptr<platform::Object> object)
    {
        changeValueForKey(u"delegate", [&] {
            if (object.expired() || object.lock() != (m_delegate ? m_delegate->findPanelDelegateObject() : nullptr))
                m_delegate = nullptr;
            m_object = std::move(object);
        });
    }
    ZVFindPanelDelegate* delegate() const { return m_object.expired() ? nullptr : m_delegate; }
    void setDelegate(ZVFindPanelDelegate* delegate)
    {
        m_delegate = delegate;
        setDelegateObject(delegate ? std::weak_ptr<platform::Object>(delegate->findPanelDelegateObject()) : std::weak_ptr<platform::Object>());
    }

private:
    ZVFindPanelDelegate* m_delegate = nullptr;
    std::weak_ptr<platform::Object> m_object;
};

QPointer<ZVFindPanel>& sharedPanel()
{
    static QPointer<ZVFindPanel> panel;
    return panel;
}

// The interface file's name, also the name its frame is saved under.
const QString kPanelName = QStringLiteral("ZVFindPanel");

// A message of the main bundle's string table, the English text as the key.
QString localizedMessage(const QString& english)
{
    return platform::Bundle::mainBundle().localizedString(english, QString(), QString());
}

}  // namespace

}  // namespace ZVAppKit

using ZVAppKit::FindPanelDelegateHolder;

ZVFindPanel::ZVFindPanel()
    : platform::Window(platform::Rect(0, 0, 420, 140), platform::TitledWindowMask | platform::ClosableWindowMask | platform::UtilityWindowMask,
                       Qt::Tool),
      m_delegateHolder(std::make_shared<FindPanelDelegateHolder>())
{
    setWindowTitle(QStringLiteral("Find"));
    // The panel's window notifications reach its delegate, as a window delegate's do.
    m_keyObserver = ZVNotificationCenter::defaultCenter().addObserverForName(
        platform::NSWindowDidResignKeyNotification, runtimeObject().get(), nullptr, ZVNotificationCategory(__PRETTY_FUNCTION__),
        [this](const platform::Notification& notification) {
            if (ZVFindPanelDelegate* client = delegate())
                client->windowDidResignKey(notification);
        });
}

ZVFindPanel::~ZVFindPanel()
{
    ZVNotificationCenter::defaultCenter().removeObserver(m_keyObserver.get());
}

ZVFindPanel* ZVFindPanel::sharedFindPanel()
{
    if (!ZVAppKit::sharedPanel()) {
        // The panel is kept by the class, not by the loader's list of top-level objects.
        std::vector<QPointer<QObject>> topLevelObjects;
        platform::InterfaceRegistry::shared().loadInterface(ZVAppKit::kPanelName, nullptr, topLevelObjects);
        for (const QPointer<QObject>& object : topLevelObjects)
            if (object && object != ZVAppKit::sharedPanel().data())
                delete object.data();
    }
    return ZVAppKit::sharedPanel();
}

bool ZVFindPanel::sharedFindPanelExists()
{
    return !ZVAppKit::sharedPanel().isNull();
}

void ZVFindPanel::setFindPanel(ZVFindPanel* panel)
{
    QPointer<ZVFindPanel>& shared = ZVAppKit::sharedPanel();
    if (shared == panel)
        return;
    delete shared.data();
    shared = panel;
}

ZVFindPanelDelegate* ZVFindPanel::delegate() const
{
    return static_cast<FindPanelDelegateHolder&>(*m_delegateHolder).delegate();
}

void ZVFindPanel::setDelegate(ZVFindPanelDelegate* delegate)
{
    static_cast<FindPanelDelegateHolder&>(*m_delegateHolder).setDelegate(delegate);
}

void ZVFindPanel::awakeFromNib()
{
    setFindPanel(this);
    if (!setFrameUsingName(ZVAppKit::kPanelName)) {
        // Centred on the primary screen's visible part.
        const platform::Rect visible = screenVisibleFrame();
        const platform::Rect f = frame();
        setFrameOrigin(platform::Point(visible.origin.x + (visible.size.width - f.size.width) / 2,
                                       visible.origin.y + (visible.size.height - f.size.height) / 2));
    }
    setFrameAutosaveName(ZVAppKit::kPanelName);
}

QString ZVFindPanel::findText() const
{
    return _findTextField ? _findTextField->text() : m_findText;
}

void ZVFindPanel::setFindText(const QString& text)
{
    m_findText = text;
    if (_findTextField)
        _findTextField->setText(text);
}

QString ZVFindPanel::replaceText() const
{
    return _replaceTextField ? _replaceTextField->text() : m_replaceText;
}

void ZVFindPanel::setReplaceText(const QString& text)
{
    m_replaceText = text;
    if (_replaceTextField)
        _replaceTextField->setText(text);
}

QString ZVFindPanel::resultText() const
{
    return _resultsField ? _resultsField->text() : m_resultText;
}

void ZVFindPanel::setResultText(const QString& text)
{
    m_resultText = text;
    if (_resultsField)
        _resultsField->setText(text);
}

// "1 Match" for every successful step, whatever the number of matches in the text: the
// client shows one match at a time.
void ZVFindPanel::findWithOptions(std::uint32_t options)
{
    ZVFindPanelDelegate* client = delegate();
    const bool found = client && client->findPanelFindText(this, findText(), options);
    setResultText(ZVAppKit::localizedMessage(found ? QStringLiteral("1 Match") : QStringLiteral("No Matches")));
}

void ZVFindPanel::findNext(QObject*)
{
    findWithOptions(ZVFindCaseInsensitiveSearch);
}

void ZVFindPanel::findPrevious(QObject*)
{
    findWithOptions(ZVFindCaseInsensitiveSearch | ZVFindBackwardsSearch);
}

void ZVFindPanel::replace(QObject*)
{
    if (ZVFindPanelDelegate* client = delegate())
        client->findPanelReplaceOccurrenceWithText(this, replaceText());
    setResultText(QString());
}

void ZVFindPanel::replaceAndFindNext(QObject* sender)
{
    replace(sender);
    findNext(sender);
}

void ZVFindPanel::replaceAndFindPrevious(QObject* sender)
{
    replace(sender);
    findPrevious(sender);
}

void ZVFindPanel::replaceAll(QObject*)
{
    ZVFindPanelDelegate* client = delegate();
    const std::uint64_t count = client ? client->findPanelReplaceAllOccurrencesWithText(this, replaceText()) : 0;
    // The translated message is text, not a format: only its "%d" takes the count, so a
    // string table cannot make the formatting read arguments that are not there.
    QString message = ZVAppKit::localizedMessage(QStringLiteral("%d Replaced"));
    const qsizetype at = message.indexOf(QStringLiteral("%d"));
    if (at >= 0)
        message.replace(at, 2, QString::number(count));
    setResultText(message);
}
