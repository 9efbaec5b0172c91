#include "scenes/Scenes.h"

// The game's scenes go here, the first one being the scene the app starts
// in. The app itself adds its engine test scene after these.
void RegisterScenes() {}
