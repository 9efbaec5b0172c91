/*
 * Answers sign-in and picture requests with cloud tasks under a test's control. SignIn parks its
 * task in `pending` for Complete, Cancel or Fail to settle, while SignInSilently and Fetch return
 * tasks already settled from preset fields.
 */
#include "tests/support/OnlineScriptedSignIn.h"

#include "services/LocalSignInService.h"

CloudTaskPtr<SignInAccount> OnlineScriptedSignIn::SignIn() {
    ++interactive;
    // Only one interactive task is tracked, so the earlier one is cancelled before its pointer is
    // replaced; otherwise nothing here could settle it.
    if (pending) pending->SetCancelled("another sign-in started");
    pending = NewCloudTask<SignInAccount>();
    return pending;
}

CloudTaskPtr<SignInAccount> OnlineScriptedSignIn::SignInSilently() {
    ++silent;
    auto task = NewCloudTask<SignInAccount>();
    // Rebuilt through Account, so each silent sign-in carries a newly issued token and any
    // `idToken` set in `silentAccount` is ignored.
    if (silentAccount) task->SetResult(Account(silentAccount->displayName, silentAccount->email, silentAccount->pictureUrl));
    else task->SetFailed(CloudError::Unavailable, "nothing to sign in with");
    return task;
}

void OnlineScriptedSignIn::SignOut() {
    ++signOuts;
    if (pending) pending->SetCancelled("signed out");
    tokens->RevokeAll();
}

SignInAccount OnlineScriptedSignIn::Account(const std::string& name, const std::string& email,
                                            const std::string& pictureUrl) {
    SignInAccount a;
    a.displayName = name;
    a.email = email;
    a.pictureUrl = pictureUrl.empty() ? LocalSignInService::AvatarUrl(name, email) : pictureUrl;
    // The user id comes from the email alone, so changing the name keeps the same user.
    a.idToken = tokens->Issue({LocalUserId(email), email, name});
    return a;
}

void OnlineScriptedSignIn::Complete(const std::string& name, const std::string& email, const std::string& pictureUrl) {
    if (pending) pending->SetResult(Account(name, email, pictureUrl));
}

void OnlineScriptedSignIn::Cancel() {
    if (pending) pending->SetCancelled("the player closed it");
}

void OnlineScriptedSignIn::Fail(CloudError kind, const std::string& message) {
    if (pending) pending->SetFailed(kind, message);
}

CloudTaskPtr<PictureBytes> OnlineScriptedPicture::Fetch(const std::string& url, std::size_t maxBytes,
                                                        CancellationToken) {
    asked.push_back(url);
    auto task = NewCloudTask<PictureBytes>();
    // A set failure wins over the size check. The limit is inclusive: with maxBytes 4, 4 bytes
    // succeed and 5 give TooLarge.
    if (failure != CloudError::None) task->SetFailed(failure, "scripted failure");
    else if (bytes.size() > maxBytes) task->SetFailed(CloudError::TooLarge, "too large");
    else task->SetResult({bytes, "image/png"});
    return task;
}
