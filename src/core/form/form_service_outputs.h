#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

class FormHeader;

// Writing a document to a PDF or CSV file. The reports area installs the writer; without one,
// printing and export say that they are not available.
class FormPrinting {
public:
    virtual ~FormPrinting() = default;
    // The path of the written file, or the empty text when nothing was written.
    virtual QCoro::Task<QString> pdf(std::shared_ptr<FormHeader> document) = 0;
    virtual QCoro::Task<QString> exportCsv(std::shared_ptr<FormHeader> document) = 0;
};

// Handing a document's text (and files) to the user's other applications. The window installs
// it (a desktop puts the text on the clipboard or opens a mailto: link); tests install a fake.
class FormSharing {
public:
    virtual ~FormSharing() = default;
    // Whether files can be attached to what is shared; where they cannot, the text names them.
    [[nodiscard]] virtual bool canAttachFiles() const = 0;
    virtual void shareText(const QString &text, const QString &subject) = 0;
    virtual void shareFiles(const QStringList &paths, const QString &subject, const QString &text) = 0;
};

namespace FormOutputs {

// Install the implementations (not owned; null uninstalls). Each answers the previous one.
FormPrinting *setPrinting(FormPrinting *printing);
FormSharing *setSharing(FormSharing *sharing);
// The installed ones, or null.
[[nodiscard]] FormPrinting *printing();
[[nodiscard]] FormSharing *sharing();

// The starting text, then one piece per entry of the map in map order: a nested map as the key,
// " : \n " and the pieces of its entries; a list element by element (maps as nested maps under the
// list's key, lists as the key, " : \n " and their JSON); anything else as "\n", key, " :  " and
// the value's text.
[[nodiscard]] QString mapToTextForPrint(const QString &startingText, const Value &map);

// Shares the files and text through the installed sharing: where files cannot be attached, as a
// text that names them ahead of the given text. Throws when no sharing is installed.
void share(const QStringList &paths, const QString &text, const QString &subject);

} // namespace FormOutputs
