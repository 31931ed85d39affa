#pragma once

#include "core/foundation/value.h"
#include "core/metadata/menu_path.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Two optional passes of the local-schema generator, both off unless switched on by whoever makes
// the generator (nothing in the app does):
// - post paths: paths through which rows of one entity are posted as transactions of another,
//   after the fixed post-path rules;
// - program paths: for every program the business system defines, a request path and a
//   parameter path whose form fields are the program's parameters.
namespace PostProgramPaths {

struct PostPathRule {
    QString sourcePath;
    QStringList postCodes;
    QString targetPath;
};
// The rules, here exactly one.
[[nodiscard]] std::vector<PostPathRule> getPrjPostPaths();

struct [[gnu::abi_tag("cxx11")]] Outcome {
    int paths = 0;   // paths saved
    int fields = 0;  // form fields stored under them
};

// Adds the post paths of the rules from the working list (paths of the application, each with its
// stored fields). A path whose post code is set is passed over, so a second run adds nothing.
Outcome createPostPaths(const MenuPath::PathList &working);

// Reads a resource of the business system below the application; absent when nothing came back.
using RecordsReader = std::function<QCoro::Task<std::optional<std::vector<Value>>>(QString resource)>;

// One program of the business system with its parameters, as read from it.
struct [[gnu::abi_tag("cxx11")]] Program {
    Value program;
    std::vector<Value> parameters;
};

// The programs with their parameters; absent when the template paths or the programs are
// missing. Only reads: a run fetches them before its transaction, so that the writes of the pass
// run inside it without a break.
[[nodiscard]] QCoro::Task<std::optional<std::vector<Program>>> readPrograms(QString basePath, RecordsReader read);
// One request path and one parameter path per program, with the parameters as the parameter
// path's fields. A parameter path whose save gives no id keeps its fields unstored. Writes nothing
// when the template paths are missing.
Outcome writeProgramPaths(const std::vector<Program> &programs);

// The field of one program parameter.
[[nodiscard]] MenuFormField parameterField(const Value &parameter);

} // namespace PostProgramPaths
