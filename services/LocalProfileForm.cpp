/*
 * Builds a sign-in form in code, with two prefilled text fields and two buttons, and reports its
 * outcome through one of two callbacks. The sign-in button leads to the confirm callback once the
 * fields pass the check; the cancel button, the back key, a newer Open or the loss of the scene
 * lead to the cancel one. finished_ is the latch that keeps these endings exclusive: whichever
 * comes first sets it, and later ones return without calling anything.
 */
#include "services/LocalProfileForm.h"

#include "art/Hud.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "services/LocalAccounts.h"
#include "uikit/ScreenKit.h"

namespace {
// Above every scene's own screens, below the adverts' overlay.
constexpr int kFormOrder = 25000;
}  // namespace

LocalProfileForm* LocalProfileForm::Open(const std::string& displayName, const std::string& email,
                                         std::function<void(const std::string&, const std::string&)> onConfirm,
                                         std::function<void()> onCancel) {
    // The older form's cancel callback runs inside this call, before the new form exists. A form
    // that has finished but is not yet destroyed ignores the Cancel.
    if (auto* old = Instance.get()) old->Cancel();
    using namespace kit;
    namespace hud = art::hud;
    Node canvas = Canvas("localProfileCanvas", kFormOrder);
    // An opaque card: the login screen below must not show through the fields.
    auto [root, card] = Panel(canvas, {.name = "localProfile", .title = "Local profile", .size = {900, 1320},
                                       .pos = {0, -20}, .card = CardFrame(1.0f, 60)});
    auto* form = root.Add<LocalProfileForm>();
    Instance = form;
    form->onConfirm_ = std::move(onConfirm);
    form->onCancel_ = std::move(onCancel);

    card.Label("localProfileInfo", At(Top, {0, -320}, {800, 190}),
               "A profile kept on this machine only. Your name, e-mail and total score go into the "
               "registry that every local profile here can read.",
               {.size = 36, .wrap = true});
    card.Label("displayNameLabel", At(Top, TopLeft, {-380, -450}, {760, 60}), "Display name",
               {.size = 40, .color = hud::Gold(), .align = engine::TextAnchor::MiddleLeft});
    form->displayNameField = card.Field("displayNameField", At(Top, {0, -580}, {760, 120}), "Your name");
    form->displayNameField->characterLimit = 32;
    form->displayNameField->SetText(displayName);
    card.Label("emailLabel", At(Top, TopLeft, {-380, -680}, {760, 60}), "E-mail address",
               {.size = 40, .color = hud::Gold(), .align = engine::TextAnchor::MiddleLeft});
    form->emailField = card.Field("emailField", At(Top, {0, -810}, {760, 120}), "name@example.org");
    form->emailField->characterLimit = 254;
    form->emailField->SetText(email);
    form->messageText = card.Label("localProfileMessage", At(Top, {0, -935}, {800, 90}), "",
                                   {.size = 36, .color = Color::Hex(0xffb3a7), .wrap = true});
    // A message about a field goes once the player changes the fields.
    engine::Ref<LocalProfileForm> keep = form;
    // Looks up the form and its label through their Refs on each call, so a change reported after
    // either has gone does nothing.
    auto clear = [keep] {
        if (auto* f = keep.get())
            if (auto* t = f->messageText.get()) t->text.clear();
    };
    form->displayNameField->onValueChanged.Add(clear);
    form->emailField->onValueChanged.Add(clear);
    card.Button("localSignInButton", At(Bottom, {-170, 130}, {380, 150}),
                RectButton(hud::ButtonColor::Green, hud::Icon::Play, "Sign in"),
                Call(form, &LocalProfileForm::OnLocalSignInButtonClicked));
    card.Button("localCancelButton", At(Bottom, {210, 130}, {300, 150}),
                RectButton(hud::ButtonColor::Red, hud::Icon::Close, "Cancel"),
                Call(form, &LocalProfileForm::OnLocalCancelButtonClicked));
    return form;
}

// A rejected entry leaves the form open with both callbacks intact, so the player can correct it
// and press again.
void LocalProfileForm::OnLocalSignInButtonClicked() {
    if (finished_) return;
    const std::string name = displayNameField ? displayNameField->text : std::string();
    const std::string email = emailField ? emailField->text : std::string();
    std::string problem = CheckLocalProfile(name, email);
    if (!problem.empty()) {
        if (auto* t = messageText.get()) t->text = problem;
        return;
    }
    // Moved out first because Finish clears both callbacks, and called last, with finished_
    // already set, so a callback that opens another form cannot cause a second outcome here.
    auto confirm = std::move(onConfirm_);
    Finish();
    if (confirm) confirm(name, email);
}

void LocalProfileForm::Cancel() {
    if (finished_) return;
    auto cancel = std::move(onCancel_);
    Finish();
    if (cancel) cancel();
}

void LocalProfileForm::Update() {
    // The back key closes the form, as it closes the menu's panels.
    if (engine::Input::GetBackKeyDown()) Cancel();
}

void LocalProfileForm::OnDestroy() {
    // A newer form may have taken Instance before this one is destroyed; the comparison keeps that
    // newer entry.
    if (Instance.get() == this) Instance = nullptr;
    if (finished_) return;
    // Gone with its scene: cancelled, and already on its way out.
    finished_ = true;
    auto cancel = std::move(onCancel_);
    onConfirm_ = nullptr;
    if (cancel) cancel();
}

// Sets the latch before destroying anything, so the OnDestroy that follows runs no callback. The
// component sits on the panel below the canvas, hence the climb to the topmost transform:
// destroying only its own object would leave the canvas behind.
void LocalProfileForm::Finish() {
    finished_ = true;
    onConfirm_ = nullptr;
    onCancel_ = nullptr;
    if (auto* t = displayNameField.get()) t->Blur();
    if (auto* t = emailField.get()) t->Blur();
    // The canvas is the root of the form's objects.
    engine::Transform* top = &gameObject()->transform;
    while (top->parent()) top = top->parent();
    engine::GameObject::Destroy(top->gameObject());
}
