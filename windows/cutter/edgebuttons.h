#pragma once
// The cutter's sixteen edge buttons, four per edge, the inward steps first:
// where each stands, its caption, the edge it moves and by how much. The
// buttons, their handler and their tooltips are all made from this table.

#include <QString>
#include <array>
#include <cstdint>

enum class Edge { Left, Top, Right, Bottom };

struct EdgeButton {
    const char* Caption;
    int Left;
    int Top;
    Edge Moves;
    int32_t Step;  // below zero moves the edge inwards
};

constexpr std::array<EdgeButton, 16> kEdgeButtons = {{
    {"-10", 720, 56, Edge::Left, -10},    {"-1", 752, 56, Edge::Left, -1},
    {"1", 816, 56, Edge::Left, 1},        {"10", 848, 56, Edge::Left, 10},
    {"-10", 784, 8, Edge::Top, -10},      {"-1", 784, 32, Edge::Top, -1},
    {"1", 784, 80, Edge::Top, 1},         {"10", 784, 104, Edge::Top, 10},
    {"-10", 720, 184, Edge::Right, -10},  {"-1", 752, 184, Edge::Right, -1},
    {"1", 784, 184, Edge::Right, 1},      {"10", 816, 184, Edge::Right, 10},
    {"-10", 848, 88, Edge::Bottom, -10},  {"-1", 848, 112, Edge::Bottom, -1},
    {"1", 848, 136, Edge::Bottom, 1},     {"10", 848, 160, Edge::Bottom, 10},
}};

// "Левый край: на 10 точек правее": a minus caption narrows the cut-out on
// that side, a plain one widens it.
QString EdgeButtonToolTip(const EdgeButton& button);
