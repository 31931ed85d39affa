#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>

#include <memory>

class FormHeader;

// Runs a document's afterGet hook and takes the hook's answer back into the document.
class JsService {
public:
    JsService() = delete;

    // Nothing without a menu path or with an afterGet that is empty or "null". The script sees
    // the document (its script form) as `data`; its last expression may hand back "formData"
    // (the lines under "items"), "formViewMode" and "entityDefinition". Blocks until the hook
    // ends, at most a little past the engine's deadline.
    static void runJavaScripts(const std::shared_ptr<FormHeader> &document);
    // The same while the event loop goes on; the frame holds the document.
    static QCoro::Task<void> runJavaScriptsAsync(std::shared_ptr<FormHeader> document);

    // Applies a hook's answer: "formData"."items" (its maps only; none leaves the lines as they
    // are), "formViewMode" (a known mode only), "entityDefinition" (the document's definition and
    // fields, whose text controls move to the new fields so the screen keeps its text). Anything
    // of the wrong kind changes nothing.
    static void updateFormHeaderWithNewData(const Value &answer, FormHeader &document);
};
