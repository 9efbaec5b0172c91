#pragma once
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Text;
class TextField;
}  // namespace engine

/// The local mode's sign-in form: a display name and an e-mail address for a
/// local profile on this machine, over whatever scene is open. Confirming
/// checks both fields (a clear message on the form for a bad one) and hands
/// them on; closing it, or the scene going away, cancels.
class LocalProfileForm : public engine::Component {
public:
    static inline engine::Ref<LocalProfileForm> Instance;

    engine::Ref<engine::TextField> displayNameField;
    engine::Ref<engine::TextField> emailField;
    engine::Ref<engine::Text> messageText;

    /// A new form on its own canvas in the current scene, the fields filled
    /// with `displayName` and `email`. `onConfirm` gets the checked fields;
    /// `onCancel` runs when the form goes without a confirm. Either runs once.
    static LocalProfileForm* Open(const std::string& displayName, const std::string& email,
                                  std::function<void(const std::string&, const std::string&)> onConfirm,
                                  std::function<void()> onCancel);
    /// Closes the form as cancelled.
    void Cancel();

    void OnLocalSignInButtonClicked();
    void OnLocalCancelButtonClicked() { Cancel(); }

    void Update() override;
    void OnDestroy() override;

private:
    void Finish();
    std::function<void(const std::string&, const std::string&)> onConfirm_;
    std::function<void()> onCancel_;
    bool finished_ = false;
};
