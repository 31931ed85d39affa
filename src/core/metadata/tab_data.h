#pragma once

// What can stand in a list of tab contents: entity definitions, dashboard buttons and the
// tab-content descriptors. It carries nothing; lists hold std::shared_ptr<TabData> and the
// users tell the kinds apart with dynamic_cast.
class TabData {
public:
    TabData() = default;
    TabData(const TabData &) = default;
    TabData &operator=(const TabData &) = default;
    virtual ~TabData() = default;
};
