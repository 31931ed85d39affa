#pragma once

#include "core/form/form_service_outputs.h"

// Sharing on a desktop, where files cannot be attached to a share: the text goes to the clipboard
// and into a new mail (a mailto: link with the subject and the text) in the user's mail program.
class DesktopSharing : public FormSharing {
public:
    [[nodiscard]] bool canAttachFiles() const override { return false; }
    void shareText(const QString &text, const QString &subject) override;
    // Not offered here (canAttachFiles is false): the files are named in the text instead.
    void shareFiles(const QStringList &paths, const QString &subject, const QString &text) override;

    // The mailto: address of a mail with the subject and the text.
    [[nodiscard]] static QUrl mailLink(const QString &subject, const QString &text);

    // Installs the process's one desktop sharing for the form service.
    static void install();
};
