"""Colours of the picture assets, taken from the reader's light and dark
themes (gold primary, khaki secondary, green tertiary and the branded greens).
"""

LIGHT = {
    "name": "light",
    "sky_top": "#FFF9EE",
    "sky_mid": "#FAF3E5",
    "sky_low": "#F3E3B4",
    "ground": "#EEE2BC",
    "pattern": "#B59A36",
    "pattern_op": 0.22,
    "frame": "#B59A36",
    "ink": "#26554A",         # silhouettes
    "ink2": "#3C8567",        # second plane
    "ink3": "#A9C9C1",        # far plane
    "ink_line": "#1B3F36",
    "gold": "#8A7418",        # strong gold lines
    "gold_mid": "#C2A43F",
    "gold_pale": "#DBC66E",
    "gold_light": "#F8E287",
    "glow": "#FFF1B8",
    "window": "#F8E287",
    "paper": "#FFFDF6",
    "paper_edge": "#E8DDB8",
    "text_line": "#B8A878",
    "khaki": "#665E40",
    "mint": "#C5ECCE",
    "star": "#C2A43F",
    "shadow": "#6D5E0F",
    "shadow_op": 0.18,
}

DARK = {
    "name": "dark",
    "sky_top": "#0E130F",
    "sky_mid": "#15130B",
    "sky_low": "#3A3213",
    "ground": "#100E07",
    "pattern": "#DBC66E",
    "pattern_op": 0.13,
    "frame": "#DBC66E",
    "ink": "#0B1A14",
    "ink2": "#1C3A31",
    "ink3": "#22322A",
    "ink_line": "#DBC66E",
    "gold": "#DBC66E",
    "gold_mid": "#C9AE4E",
    "gold_pale": "#A8923D",
    "gold_light": "#F8E287",
    "glow": "#F8E287",
    "window": "#F8E287",
    "paper": "#EEE2BC",
    "paper_edge": "#B8A878",
    "text_line": "#8C7F55",
    "khaki": "#D1C6A1",
    "mint": "#A9D0B3",
    "star": "#F8E287",
    "shadow": "#000000",
    "shadow_op": 0.45,
}

# Category and tile pictures sit on the branded green header colour, so
# they are drawn in light colours on a transparent ground.
ON_GREEN = {
    "cream": "#FFF9EE",
    "cream2": "#F4EDDF",
    "gold": "#F8E287",
    "gold2": "#DBC66E",
    "deep": "#1E4A3E",
    "deep2": "#26554A",
    "mint": "#C5ECCE",
}

BRAND = {
    "green": "#3C8567",
    "green_dark": "#26554A",
    "green_deep": "#173A30",
    "green_pale": "#A9C9C1",
    "gold": "#DBC66E",
    "gold_light": "#F8E287",
    "gold_dark": "#6D5E0F",
    "cream": "#FFF9EE",
    "cream2": "#F4EDDF",
    "khaki": "#665E40",
}
