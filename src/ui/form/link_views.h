#pragma once

#include "core/connectors/multipart_body.h"
#include "core/form/child_form_entries.h"
#include "core/form/form_screen_cards.h"
#include "core/form/link_buttons.h"
#include "ui/form/record_layouts.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

// The button of one link of a record: a press shows the child form behind it in the tab.
class FormButtonElement : public QWidget {
    Q_OBJECT
public:
    FormButtonElement(std::shared_ptr<LinkButtons::ChildFormButton> button, QWidget *parent = nullptr);
    [[nodiscard]] QPushButton *button() const { return m_button; }
    [[nodiscard]] const std::shared_ptr<LinkButtons::ChildFormButton> &link() const { return m_link; }

private:
    std::shared_ptr<LinkButtons::ChildFormButton> m_link;
    QPushButton *m_button;
};

// Picks a file for an upload; absent when the user picked none or it could not be read.
using FilePicker = std::function<std::optional<UploadFile>(QWidget *parent)>;

// "Selected File", "Browse" and "Upload" for a link of kind "upload".
class UploadLinkControl : public QWidget {
    Q_OBJECT
public:
    UploadLinkControl(std::shared_ptr<AppInstance> instance, QString href, QWidget *parent = nullptr);
    // The picker every upload control uses (tests install their own); answers the previous one.
    static FilePicker setPicker(FilePicker picker);
    void browse();
    QCoro::Task<> upload();

private:
    std::shared_ptr<AppInstance> m_instance;
    QString m_href;
    std::optional<UploadFile> m_file;
    QLabel *m_selected;
};

// A child form already in memory, shown inside the record under its link: its rows as tiles,
// each with its action menu, and a button that opens the rows in a separate dialog.
[[nodiscard]] QWidget *makeChildFormEntry(const RecordContext &context, const QString &address, const QString &linkName,
                                          QWidget *parent = nullptr);

// The controls of a link card: buttons, uploads and child-form entries.
[[nodiscard]] QWidget *makeLinkControls(const FieldCard &card, const RecordContext &context, QWidget *parent = nullptr);
