// The toolkit tests' shared pieces under their short names: the headless
// fixture (HeadlessFixture.h) and the recording view (RecordingView.h).
#pragma once

#include <gtest/gtest.h>

#include "HeadlessFixture.h"
#include "RecordingView.h"

using testsupport::headlessWindow;
using testsupport::HeadlessTest;
using testsupport::kHostWindow;
using testsupport::pixelOf;
