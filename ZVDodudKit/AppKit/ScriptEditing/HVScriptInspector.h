#pragma once

// The "Script" inspector tab: edits the current document's keyword tables. A pop-up
// chooses the element type; the standard table lists that type's keywords, the balloon
// table each balloon keyword with the balloon subtype it selects. Adding, deleting and
// every cell edit store the table into the document's ScriptMetaData at once, which
// posts ScriptMetaDataChangedNotification, so open script editors re-parse.
//
// The tab keeps no copy of the tables: it reads "document.script.metaData" on every
// request, so a document switch shows the other document's keywords after the reload
// setDocument makes. It does not observe the change notification.
//
// Its form "HVScriptInspector" is registered by the kit's initialiser. Main thread only.

#include <ZVAppKit/Inspectors/ZVInspector.h>

#include <Platform/UI/Controls/PopUpButton.h>
#include <Platform/UI/Controls/TableView.h>
#include <Platform/UI/Controls/TextField.h>

#include <QPointer>
#include <QStackedWidget>
#include <QString>

#include <memory>

class ScriptElementTypeMetaData;
class ScriptMetaData;

class HVScriptInspector : public ZVInspector, public platform::TableViewDataSource {
public:
    inline static const QString SelectTypeAction = QStringLiteral("selectType:");
    inline static const QString AddMatchAction = QStringLiteral("addMatch:");
    inline static const QString DeleteMatchAction = QStringLiteral("deleteMatch:");
    // The identifier of the balloon table's keyword column.
    inline static const QString KeywordColumnIdentifier = QStringLiteral("tag");
    // The identifier of the balloon table's subtype column and of the standard column.
    inline static const QString SubtypeColumnIdentifier = QStringLiteral("type");
    inline static const QString StandardColumnIdentifier = QStringLiteral("keyword");
    // The tag of the balloon item of the pop-up: the tab view's page of the balloon table.
    static constexpr int BalloonPageTag = 1;

    HVScriptInspector();
    ~HVScriptInspector() override;

    std::shared_ptr<platform::Image> tabIcon() const override;
    QString tabTitle() const override;
    QString nibName() const override { return QStringLiteral("HVScriptInspector"); }
    QString identifier() const override { return QStringLiteral("ScriptInspectorItemIdentifier"); }

    // Selects the pop-up's first item (page).
    void awakeFromNib();
    // Takes the document and reloads the visible table, only when it differs.
    void setDocument(platform::Responder* document) override;

    // "document.script.metaData": the document's ScriptMetaData; null without document.
    std::shared_ptr<ScriptMetaData> metaData() const;
    // The element type of a pop-up index; a null string for the separator and beyond.
    static QString keyFromIndex(int index);
    QString selectedElementType() const;
    std::shared_ptr<ScriptElementTypeMetaData> selectedElementMetaData() const;

    // The actions of the pop-up and the two buttons (the sender may be null).
    void selectType(QObject* sender);
    void reloadVisibleMetaData();
    void addMatch(QObject* sender);
    void deleteMatch(QObject* sender);

    // ---- Both tables' data source
    int numberOfRowsInTableView(platform::TableView& tableView) override;
    platform::Value objectValueForTableColumn(platform::TableView& tableView, const QString& columnIdentifier, int row) override;
    void setObjectValueForTableColumn(platform::TableView& tableView, const platform::Value& value,
                                      const QString& columnIdentifier, int row) override;

    // The standard table: the keyword at the row. An edit trimmed of white space and line
    // breaks replaces it; an empty one changes nothing.
    platform::Value standardTableViewObjectValue(const QString& columnIdentifier, int row) const;
    void standardTableViewSetObjectValue(const platform::Value& value, const QString& columnIdentifier, int row);
    // The balloon table: the tag's keyword in the "tag" column, its subtype (a number) in
    // the other. An edit works on a copy of the row's tag: a trimmed non-empty keyword, or
    // the value's integer as the subtype; the table is stored again either way.
    platform::Value balloonTableViewObjectValue(const QString& columnIdentifier, int row) const;
    void balloonTableViewSetObjectValue(const platform::Value& value, const QString& columnIdentifier, int row);

    // Outlets the form connects.
    QPointer<QStackedWidget> tabView;
    QPointer<platform::TableView> standardTableView;
    QPointer<platform::TableView> balloonTableView;
    QPointer<platform::PopUpButton> popup;
    // The form has it; nothing uses it.
    QPointer<platform::TextField> terminatorTextField;

private:
    int selectedTag() const;
    platform::TableView* visibleTableView() const;
    // Stores the table under the selected type again (posting the change).
    void storeSelectedMetaData(const std::shared_ptr<ScriptElementTypeMetaData>& table) const;
};
