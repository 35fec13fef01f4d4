// Which plug-in a VST 2 module is. Each module compiles this file with
// TRELLISOR_MODULE_VARIANT naming its entry of the variant table (kMono for
// Trellisor.so, kStereo for TrellisorStereo.so); everything else in the two
// modules is the same code.
#include "TrellisorEdit.h"
#include "TrellisorVariants.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
    return TrellisorEdit::create(audioMaster, trellisor::TRELLISOR_MODULE_VARIANT);
}
