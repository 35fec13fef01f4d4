// Spectrogram pictures: short-time Fourier analysis of one or more signals,
// drawn one above the other on a shared time axis, with a logarithmic
// frequency axis in Hz, a dB colour legend and a title per panel.
#pragma once

#include <string>
#include <vector>

#include "Image.h"

class Spectrogram {
public:
    struct Panel {
        std::string title;
        const std::vector<float>* samples;
    };

    // Each panel's plot in pixels; the margins, title, axes and legend are
    // drawn around it.
    struct PlotSize {
        int width;
        int height;
    };

    static constexpr int kFftSize = 2048;
    static constexpr int kPlotWidth = 900;
    static constexpr int kPlotHeight = 260;
    // The renderer's pictures (--spectrogram); smaller ones pass their own.
    static constexpr PlotSize kPlot{kPlotWidth, kPlotHeight};
    static constexpr double kFloorDb = -100.0;
    static constexpr double kLowHz = 20.0;

    static Image draw(const std::vector<Panel>& panels, double sampleRate, PlotSize plot = kPlot);

    // Where things are in a picture of that plot size: the left edge of the
    // plots, the top edge of panel p's plot, the plot row (0 at the top) of a
    // frequency and the plot column of a time. Axis ticks are drawn at these
    // positions.
    static int plotLeft();
    static int plotTop(size_t panel, PlotSize plot = kPlot);
    static double lowHz(double sampleRate);
    static int rowOf(double hz, double sampleRate, PlotSize plot = kPlot);
    static int columnOf(double seconds, double duration, PlotSize plot = kPlot);

    // Colour of a level in dB relative to a full-scale sine (0 dB at the top
    // of the map, kFloorDb at the bottom).
    static Rgb colour(double db);
};
