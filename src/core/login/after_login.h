#pragma once

#include "core/foundation/value.h"

#include <memory>
#include <stdexcept>

class AppInstance;

// A login answer that cannot be read: a member that must be an object is neither an object nor
// the JSON text of one. Nothing of the answer has been stored when it is thrown.
class LoginAnswerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a server's login answer into the session state: the token, the organisation lists, the
// role access, the user details and the client-side security switch.
namespace AfterLogin {

// Answers whether the answer carried a token. The whole answer is read before anything is
// stored, so an answer that fails (LoginAnswerError) or carries no token leaves the session
// state and the instance exactly as they were: a failed login leaves nothing behind.
//
// The security switch ("zandoroDisableClientSecurity", an "admin" user or role) only decides
// which menus the client offers; the server still decides what each request may do.
bool updatesAfterLogin(const Value &answer, const std::shared_ptr<AppInstance> &instance);

} // namespace AfterLogin
