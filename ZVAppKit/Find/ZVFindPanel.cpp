#include <ZVAppKit/Find/ZVFindPanel.h>

#include <Platform/Core/ClassInfo.h>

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

}  // namespace

}  // namespace ZVAppKit

using ZVAppKit::FindPanelDelegateHolder;

ZVFindPanel::ZVFindPanel()
    : platform::Window(platform::Rect(0, 0, 420, 140), platform::TitledWindowMask | platform::ClosableWindowMask | platform::UtilityWindowMask,
                       Qt::Tool),
      m_delegateHolder(std::make_shared<FindPanelDelegateHolder>())
{
    setWindowTitle(QStringLiteral("Find"));
}

ZVFindPanel::~ZVFindPanel() = default;

ZVFindPanel* ZVFindPanel::sharedFindPanel()
{
    if (!ZVAppKit::sharedPanel())
        setFindPanel(new ZVFindPanel());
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
