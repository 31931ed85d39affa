#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class FormHeader;
class PrintTemplate;

// A print that cannot be made, such as a template formula that gives no value. Its text is for
// the user.
class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One printed document: an A4 PDF of a form, laid out by fixed rules and filled by the menu
// path's print template. Every page carries the page header (title, header texts, logo) and the
// page footer ("Page n/m", "Printed On yyyy-MM-dd", PDF417 symbols); the body is the header fields
// as label/value pairs, the lines table, the texts under it and the closing texts, flowing over
// as many pages as it needs. Rows of the header fields and of the lines table never split: a row
// that does not fit goes to the next page (the lines table repeats its header row there), and a
// row taller than a whole page is cut at the page's end.
//
// The whole document is built in memory. Throws PrintError when a template formula gives no
// value or a symbol cannot be made.
class PdfFile {
public:
    struct Input {
        std::shared_ptr<FormHeader> document;
        QString documentName;
        QList<std::shared_ptr<PrintTemplate>> templates;
        QDate printedOn;
    };
    // The print in two steps: the document is read now (every formula worked out, so a failing
    // one throws PrintError here), and the answer draws the pages. The drawing touches nothing of
    // the caller's, so it may run on another thread, where the fonts, the PDF writer and the
    // plugin's first use no longer hold up the window. Either step throws PrintError as above.
    [[nodiscard]] static std::function<QByteArray()> prepare(const Input &input);

    // The drawing used when a template has no usable logo.
    [[nodiscard]] static QByteArray builtInLogo();
};
