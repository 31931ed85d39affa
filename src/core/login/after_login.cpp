/*
 * Turns a server's login answer into session state in two phases. The first reads and checks every
 * member into a plain struct and may throw; the second copies that struct into the session, the
 * instance and the caches. Keeping the phases apart is what lets a bad answer leave no trace, so a
 * new member belongs in the struct first and is stored only after the token check.
 */
#include "core/login/after_login.h"

#include "core/foundation/common_utils_values.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/session/session_state.h"

#include <optional>
#include <utility>
#include <vector>

namespace {

// Everything the session state takes from one answer, read before any of it is stored.
struct LoginAnswer {
    std::optional<QString> token;
    bool disableClientSecurity = false;
    std::vector<std::pair<QString, Value>> organisationLists; // select-list key -> value map
    std::optional<Value> roleAccess;
    std::optional<Value> userDetails;
};

// A member that is JSON null counts as missing, so callers need only one check.
const Value *memberOf(const Value &answer, const char *key)
{
    const Value *member = value::find(answer, key);
    return member && !member->is_null() ? member : nullptr;
}

// An object as it came, or the object that its text holds as JSON; absent when it is neither.
std::optional<Value> objectOf(const Value &member)
{
    // Both {"a":1} and the text "{\"a\":1}" come out as the same object; a text holding a list or
    // a number comes out absent.
    if (member.is_object())
        return member;
    std::optional<Value> decoded = value::parse(value::toQString(member));
    if (decoded && decoded->is_object())
        return decoded;
    return std::nullopt;
}

bool isAdmin(const QString &text)
{
    return text.compare(QStringLiteral("admin"), Qt::CaseInsensitive) == 0;
}

LoginAnswer readAnswer(const Value &answer)
{
    LoginAnswer read;
    if (const Value *token = memberOf(answer, "token")) {
        // The token comes either bare or wrapped: {"token":"abc"} and {"token":{"token":"abc"}}
        // both give abc. A wrapper without an inner text throws, whereas an answer with no token
        // member at all is read on and ends in false.
        const Value *text = token->is_object() ? value::find(*token, "token") : token;
        if (!text || !text->is_string())
            throw LoginAnswerError("the login answer's token is not a text");
        read.token = fromStd(text->get<std::string>());
    }

    // This is the only place that can set the switch to false; the role and user name checks below
    // can only turn it on, so their order does not matter.
    if (const Value *flag = value::find(answer, "zandoroDisableClientSecurity"))
        read.disableClientSecurity = !flag->is_null() && CommonUtils::boolFromString(value::toQString(*flag));

    // A list that does not decode is left out; the login still counts.
    for (const auto &[member, key] : {std::pair{"buOrgs", "orgId"}, std::pair{"orgCodes", "organizationCode"},
                                      std::pair{"invOrgs", "organizationId"}}) {
        if (const Value *list = memberOf(answer, member)) {
            if (std::optional<Value> object = objectOf(*list))
                read.organisationLists.emplace_back(QString::fromLatin1(key), std::move(*object));
        }
    }
    if (const Value *roleAccess = memberOf(answer, "roleAccess"))
        read.roleAccess = objectOf(*roleAccess);
    if (const Value *roleDetails = memberOf(answer, "roleDetails")) {
        if (const std::optional<Value> roles = objectOf(*roleDetails)) {
            for (auto it = roles->begin(); it != roles->end(); ++it) {
                // Roles are told by the object's keys, in any letter case; their values are not
                // looked at.
                if (isAdmin(fromStd(it.key())))
                    read.disableClientSecurity = true;
            }
        }
    }
    if (const Value *userName = memberOf(answer, "userName"); userName && isAdmin(value::toQString(*userName)))
        read.disableClientSecurity = true;

    // User details fill form fields; details that cannot be read fail the whole login.
    if (const Value *userDetails = memberOf(answer, "userDetails")) {
        read.userDetails = objectOf(*userDetails);
        if (!read.userDetails)
            throw LoginAnswerError("the login answer's user details cannot be read");
    }
    return read;
}

} // namespace

namespace AfterLogin {

bool updatesAfterLogin(const Value &answer, const std::shared_ptr<AppInstance> &instance)
{
    if (!instance)
        throw LoginAnswerError("a login answer needs its instance");
    // Must stay ahead of the first store below: this call can throw, and nothing has been changed
    // yet.
    LoginAnswer read = readAnswer(answer);
    if (!read.token)
        return false;

    SessionState &session = SessionState::instance();
    session.jwsToken[instance->id] = read.token;
    instance->accessToken = read.token;
    // Assigned on every login with a token, so an answer without the flag or an admin turns off
    // what an earlier login turned on.
    session.zandoroDisableClientSecurity = read.disableClientSecurity;
    CacheState &caches = CacheState::instance();
    for (auto &[key, list] : read.organisationLists)
        caches.lovMapValues.insert(key, std::move(list));
    // Role access that is missing or could not be decoded leaves the session's earlier value in
    // place.
    if (read.roleAccess)
        session.roleAccessForOracleCloudSimilar = std::move(*read.roleAccess);
    if (read.userDetails)
        session.userDetailsFormServer[instance->instanceCode] = std::move(*read.userDetails);
    return true;
}

} // namespace AfterLogin
