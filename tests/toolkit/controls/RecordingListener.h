// A control listener for the control tests.
#pragma once

#include <vector>

#include "CControl.h"
#include "CDrawContext.h"

// Records what controls report and, like the editor, draws the control at
// once when a context comes with the report (which makes it clean).
class RecordingListener : public CControlListener {
public:
    struct Report {
        CDrawContext* context;
        CControl* control;
        float value;
    };
    void valueChanged(CDrawContext* context, CControl* control) override {
        reports.push_back({context, control, control->getValue()});
        if (context)
            control->update(context);
    }
    std::vector<Report> reports;
};
