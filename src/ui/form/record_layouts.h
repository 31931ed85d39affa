#pragma once

#include "core/document/form_tab_title.h"
#include "core/form/form_screen_cards.h"
#include "core/form/form_screen_groups.h"
#include "core/foundation/value.h"

#include <QScrollArea>
#include <QWidget>

#include <memory>
#include <optional>

class AppInstance;
class FormHeader;
class MenuPath;

// What every layout of a record is given and hands on unchanged.
struct RecordContext {
    std::shared_ptr<FormHeader> formHeader;
    std::shared_ptr<FormHeader> topLevelFormHeader;
    FormTabTitle formTabTitle;
    std::shared_ptr<AppInstance> appInstance;
    std::shared_ptr<MenuPath> menuPath;
    // False where no form controller is above (dialogs, search): links show as text.
    bool linksAsButtons = true;
};

// One group of a record: its title and its field cards flowing in rows. Cards with field details
// when the entity lists more than one field (and the tab is not "Actions"), else cards built from
// the record's keys. A group without visible cards takes no room.
class FormExpandableItem : public QWidget {
    Q_OBJECT
public:
    FormExpandableItem(const RecordContext &context, const Value &record, const FieldGroups &groups, int position,
                       std::optional<double> width, FormScreenCards::Controllers &controllers,
                       QWidget *parent = nullptr);

private:
    int m_cards = 0;
};

// The detailed form of the single record of a tab (its first record), one group after another.
class FormWidgetSingleEntity : public QScrollArea {
    Q_OBJECT
public:
    FormWidgetSingleEntity(RecordContext context, Value records, QWidget *parent = nullptr);

private:
    RecordContext m_context;
    FormScreenCards::Controllers m_controllers;
};

// A record laid out inside another view (a line card, a child entry): sized to its content.
class FormItemList : public QWidget {
    Q_OBJECT
public:
    FormItemList(RecordContext context, Value record, std::optional<double> width = std::nullopt,
                 QWidget *parent = nullptr);

private:
    FormScreenCards::Controllers m_controllers;
};

// The tab body of a document opened without form: its first record group by group, as text where
// the entity has field metadata, under the form message box.
class NonFormPage : public QWidget {
    Q_OBJECT
public:
    NonFormPage(RecordContext context, Value records, QWidget *parent = nullptr);

private:
    FormScreenCards::Controllers m_controllers;
};
