#pragma once

#include "ui/kit/file_upload.h"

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

class FileUpload;

// "Selected File", "Browse" and "Upload" for a link of kind "upload": the chosen file goes to the
// link's address through the form's connector; the outcome shows as a sheet or a dialog.
class UploadLinkControl : public QWidget {
    Q_OBJECT
public:
    UploadLinkControl(std::shared_ptr<AppInstance> instance, std::shared_ptr<const EntityDefinition> definition, QString href,
                      QWidget *parent = nullptr);
    [[nodiscard]] FileUpload *control() const { return m_control; }

Q_SIGNALS:
    // The upload ended and its outcome was shown (tests wait on it).
    void uploadEnded();

private:
    QCoro::Task<> upload(UploadPayload payload);

    std::shared_ptr<AppInstance> m_instance;
    std::shared_ptr<const EntityDefinition> m_definition;
    QString m_href;
    FileUpload *m_control;
};

// A child form already in memory, shown inside the record under its link: its rows as tiles,
// each with its action menu, and a button that opens the rows in a separate dialog.
[[nodiscard]] QWidget *makeChildFormEntry(const RecordContext &context, const QString &address, const QString &linkName,
                                          QWidget *parent = nullptr);

// The controls of a link card: buttons, uploads and child-form entries.
[[nodiscard]] QWidget *makeLinkControls(const FieldCard &card, const RecordContext &context, QWidget *parent = nullptr);
