// The small models the panel tests open.
#pragma once

/// A length with limits and tolerances, a length among authorized values, a Boolean, and a
/// publication of the length on the root.
inline constexpr const char* PanelTestModel = R"({
  "format": "zundrel-model",
  "version": 1,
  "settings": { "decimals": { "Length": 3 } },
  "root": {
    "id": "Part",
    "title": "Part",
    "parameters": [
      { "id": "Length", "type": "LengthParameter", "title": "Length", "value": 0.0125, "displayUnit": "mm",
        "min": { "value": 0.001, "mode": 1 }, "max": { "value": 0.1, "mode": 1 },
        "tolerances": { "min": 0.1, "max": 0.2, "percent": false } },
      { "id": "Slot", "type": "LengthParameter", "title": "Slot", "value": 0.02, "displayUnit": "mm",
        "authorized": [0.01, 0.02] },
      { "id": "Visible", "type": "BooleanParameter", "title": "Visible", "value": true }
    ],
    "children": [],
    "publications": [{ "name": "PublishedLength", "target": "Part/Length" }]
  }
})";
