/*
 * Holds the installed printing and sharing implementations, turns a document's values into plain
 * text and passes text and files on for sharing. The setters fill two slots that the getters and
 * share read, so sharing has to be installed before share is called. The text is built by two
 * functions that call each other, one walking a map and one writing an entry, down to whatever
 * depth the values have.
 */
#include "core/form/form_service_outputs.h"

#include "core/foundation/service_slot.h"

#include <stdexcept>
#include <utility>

namespace FormOutputs {
namespace {

// Both slots keep bare pointers, so whoever installs an implementation must keep it alive until it
// is replaced or uninstalled.
ServiceSlot<FormPrinting *> g_formPrinting("printing and export of documents");
ServiceSlot<FormSharing *> g_formSharing("sharing of documents");

// Declared ahead because appendEntry needs it for nested maps, while its own body calls
// appendEntry.
void appendPieces(QString &text, const Value &map);

void appendScalar(QString &text, const QString &key, const Value &entry)
{
    text += QStringLiteral("\n") + key + QStringLiteral(" :  ") + value::toQString(entry);
}

void appendEntry(QString &text, const QString &key, const Value &entry)
{
    if (entry.is_object()) {
        text += key + QStringLiteral(" : \n ");
        appendPieces(text, entry);
    } else if (entry.is_array()) {
        // The key is repeated for each element, since a list has no heading of its own: "tag" with
        // ["x", "y"] gives "\ntag :  x\ntag :  y". An empty list adds nothing, not even its key.
        for (const Value &element : entry) {
            if (element.is_object()) {
                text += key + QStringLiteral(" : \n ");
                appendPieces(text, element);
            } else if (element.is_array()) {
                // A list directly inside a list is written as JSON and not walked, so maps within
                // it do not get the key and value layout.
                text += key + QStringLiteral(" : \n ") + value::dump(element);
            } else {
                appendScalar(text, key, element);
            }
        }
    } else {
        appendScalar(text, key, entry);
    }
}

void appendPieces(QString &text, const Value &map)
{
    if (!map.is_object())
        return;
    for (const auto &[key, entry] : map.items())
        appendEntry(text, QString::fromStdString(key), entry);
}

} // namespace

FormPrinting *setPrinting(FormPrinting *printing)
{
    return g_formPrinting.set(printing);
}

FormSharing *setSharing(FormSharing *sharing)
{
    return g_formSharing.set(sharing);
}

FormPrinting *printing()
{
    return g_formPrinting.get();
}

FormSharing *sharing()
{
    return g_formSharing.get();
}

QString mapToTextForPrint(const QString &startingText, const Value &map)
{
    QString text = startingText;
    appendPieces(text, map);
    return text;
}

void share(const QStringList &paths, const QString &text, const QString &subject)
{
    FormSharing *target = g_formSharing.get();
    if (!target)
        throw std::runtime_error("Sharing is not available on this device");
    // Asked on each call, before the paths are used, because a target that cannot attach must get
    // everything through shareText.
    if (!target->canAttachFiles()) {
        const QString named = QStringLiteral("Automatic file attachment is currently unavailable on Windows & Linux.\n"
                                             "Please attach the files available @ [")
            + paths.join(QStringLiteral(", ")) + QStringLiteral("], and delete text till this line. \n\n ") + text;
        target->shareText(named, subject);
        return;
    }
    if (!paths.isEmpty())
        target->shareFiles(paths, subject, text);
    else
        target->shareText(text, subject);
}

} // namespace FormOutputs
