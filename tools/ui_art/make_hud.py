#!/usr/bin/env python3
"""Writes the HUD template, assets/templates/hud.json, for a portrait phone screen.

The canvas is laid out in reference pixels of 540 x 960 (y down) and scaled to the screen
by the engine: the shorter side shows exactly the reference size, the longer side shows
more room. So every piece is anchored to the edge or corner it belongs to (the top bar to
the top, the shop and the joystick to the bottom, the panels to the centre) and keeps its
place on taller or wider screens.

Object paths are what levels, input scripts and tests name ("Canvas/JoystickHolder/
Joystick", "Canvas/OutGameUI/PowerButton/Cost"); keep them when changing the layout.
Run: tools/ui_art/make_hud.py [OUT_FILE].
"""
import json
import os
import sys

TOP, BOTTOM, CENTRE = (0.5, 0), (0.5, 1), (0.5, 0.5)
TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT = (0, 0), (1, 0), (0, 1), (1, 1)
LEFT, RIGHT = (0, 0.5), (1, 0.5)

WHITE = "#FFFFFF"
YELLOW = "#FFD23F"
DARK = "#1F2630"


def rect(anchor, pos, size, pivot=None):
    """A rectangle anchored at one point of its parent, its pivot at `pos` from there."""
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "pivot": list(pivot if pivot is not None else anchor),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(inset=0):
    """Covers the parent's rectangle, `inset` reference pixels in from each edge."""
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "anchoredPosition": [0, 0], "sizeDelta": [-2 * inset, -2 * inset]}


def image(sprite="", color=None):
    c = {"type": "Image"}
    if sprite:
        c["sprite"] = "ui/" + sprite
    if color:
        c["color"] = color
    return c


def text(value, size, color=WHITE, alignment="Center"):
    return {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": alignment}


def button(operation, target="@Canvas", interactable=True):
    call = {"operation": operation}
    if target:
        call["target"] = target
    c = {"type": "Button", "onClick": [call]}
    if not interactable:
        c["interactable"] = False
    return c


def obj(name, *components, children=(), active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    o["components"] = [c for c in components if c]
    if not o["components"]:
        del o["components"]
    if children:
        o["children"] = list(children)
    return o


def label(name, value, size, r, color=WHITE, alignment="Center"):
    return obj(name, r, text(value, size, color, alignment))


def bar(name, back, fill, r, extra=()):
    """A slider drawn as a track with a "Fill" child that the renderer crops to the value."""
    return obj(name, r, {"type": "Slider"}, image(back),
               children=[obj("Fill", stretch(), image(fill)), *extra])


# ---------------------------------------------------------------- the shop buttons


def upgrade_card(name, title, icon, asset, operation, size, sprite, icon_size, title_size, cost_size):
    """One shop button. The card (the holder) carries the image whose scale and tint show the
    state; "Cost" and "Level" are its labels, "Ad" the offer mark, and "Button" (covering the
    card) takes the tap and hands the asset to the HUD."""
    w, h = size
    return obj(name, rect(CENTRE, (0, 0), size), image(sprite), children=[
        obj("Icon", rect(TOP, (-w * 0.06, h * 0.07), (icon_size, icon_size)), image(icon)),
        label("Title", title, title_size, rect(TOP, (0, h * 0.07 + icon_size + 1), (w - 6, title_size + 6)),
              DARK),
        label("Cost", "", cost_size, rect(BOTTOM, (0, -6), (w - 6, cost_size + 8)), WHITE),
        obj("Level", rect(TOP_RIGHT, (4, -10), (34, 34), pivot=(1, 0)), image("level_badge"),
            text("0", 19, WHITE)),
        # Nothing shows the offer mark (every refresh hides it); it starts hidden too.
        obj("Ad", rect(TOP_LEFT, (-4, -10), (34, 34), pivot=(0, 0)), image("icon_ad"), active=False),
        obj("Button", stretch(), button(operation, target=None),
            {"type": "scrUpgradeButton", "upgrade": "asset:upgrades/" + asset}),
    ])


def place(card, pos):
    card["components"][0]["anchoredPosition"] = list(pos)
    return card


def shop_entry(path, asset):
    return {"upgrade": "asset:upgrades/" + asset, "costDisplayer": "@" + path + "/Cost",
            "levelDisplayer": "@" + path + "/Level", "adDisplayer": "@" + path + "/Ad"}


# In-level shop: four cards along the bottom. A card is drawn at 1.18 x 1.2 of its rectangle
# (the shop's normal scale), 1.3 at the peak of a press; the spacing leaves room for both.
IN_LEVEL = [("PowerButton", "POWER", "icon_power", "power"),
            ("LengthButton", "LENGTH", "icon_length", "length"),
            ("SizeButton", "SIZE", "icon_size", "size"),
            ("FuelButton", "GAS", "icon_gas", "fuel")]
CARD = (104, 124)
CARD_STEP = 130
CARD_Y = -100  # card centres from the bottom edge

PERMANENT = [("GasTankButton", "GAS TANK", "icon_tank", "gastank"),
             ("MoneyButton", "INCOME", "icon_money", "money")]
PERMA_CARD = (150, 180)


def out_game_ui():
    cards = []
    for i, (name, title, icon, asset) in enumerate(IN_LEVEL):
        x = (i - (len(IN_LEVEL) - 1) / 2) * CARD_STEP
        card = upgrade_card(name, title, icon, asset, "GetUpgradeFromButton", CARD, "button_upgrade",
                            54, 16, 24)
        card["components"][0]["anchorMin"] = list(BOTTOM)
        card["components"][0]["anchorMax"] = list(BOTTOM)
        cards.append(place(card, (x, CARD_Y)))
    play = obj("PlayHolder", rect(BOTTOM, (0, -290), (280, 100), pivot=CENTRE), children=[
        obj("PlayButton", stretch(), image("button_play"), button("PlayButton"),
            children=[label("Label", "PLAY", 50, stretch(), WHITE)]),
    ])
    hint = obj("ShopTitle", rect(BOTTOM, (0, -208), (160, 30), pivot=CENTRE), image("label_back"),
               text("UPGRADES", 20, WHITE))
    return obj("OutGameUI", stretch(), children=[play, *cards[:2], hint, *cards[2:]])


def perma_upgrade_ui():
    cards = []
    for i, (name, title, icon, asset) in enumerate(PERMANENT):
        x = (i - (len(PERMANENT) - 1) / 2) * 200
        card = upgrade_card(name, title, icon, asset, "GetPermaUpgradeFromButton", PERMA_CARD,
                            "button_perma", 84, 20, 28)
        cards.append(place(card, (x, 60)))
    return obj("PermaUpgradeUI", stretch(), image("", [0, 0, 0, 0.45]), active=False, children=[
        obj("Panel", rect(CENTRE, (0, 30), (460, 500)), image("panel")),
        label("Title", "GARAGE", 44, rect(CENTRE, (0, -166), (400, 56)), YELLOW),
        label("Subtitle", "Upgrades that stay for good", 21, rect(CENTRE, (0, -120), (400, 30))),
        cards[0],
        label("Hint", "Money comes from every load you shred", 18, rect(CENTRE, (0, 230), (420, 26)),
              "#B8C2CC"),
        cards[1],
        obj("CloseButton", rect(CENTRE, (206, -196), (64, 64)), image("icon_close"),
            button("PermaUpgradePanelToggle")),
    ])


# ---------------------------------------------------------------- the rest of the canvas


def settings_panel():
    rows = [("Music", "MUSIC", "icon_music", "MusicIcon", "ToggleBackgroundMusic", "sound_on"),
            ("Sound", "SOUND", "icon_sound", "SoundIcon", "ToggleSoundEffect", "sound_on"),
            ("Vibration", "VIBRATION", "icon_vibration", "VibrationIcon", "ToggleVibration",
             "vibration_on")]
    children = [obj("Panel", stretch(), image("panel_small"))]
    toggles = []
    for i, (key, title, icon, toggle, operation, sprite) in enumerate(rows):
        y = 24 + i * 76
        children.append(obj(key + "Symbol", rect(TOP_LEFT, (20, y + 8), (48, 48)), image(icon)))
        children.append(label(key + "Label", title, 22, rect(TOP_LEFT, (76, y + 12), (132, 40)), WHITE,
                              "Left"))
        toggles.append(obj(toggle, rect(TOP_RIGHT, (-18, y), (64, 64)), image(sprite), button(operation)))
    return obj("SettingsPanel", rect(TOP_RIGHT, (-14, 150), (310, 252)), active=False,
               children=[*children[:1], *toggles, *children[1:]])


def game_over_panel():
    return obj("GameOverPanel", stretch(), image("", [0, 0, 0, 0.55]), active=False, children=[
        obj("Card", rect(CENTRE, (0, -10), (460, 520)), image("panel")),
        label("Title", "LEVEL FAILED", 42, rect(CENTRE, (0, -210), (420, 60)), "#FF6B5E"),
        label("Subtitle", "You earned", 24, rect(CENTRE, (0, -150), (400, 32)), "#B8C2CC"),
        obj("FailAdsButton", rect(CENTRE, (0, 10), (300, 90)), image("button_orange"),
            button("WatchFailAdButton", interactable=False),
            children=[label("Label", "FILL TANK", 32, rect(CENTRE, (26, -2), (220, 60)), WHITE),
                      obj("Icon", rect(LEFT, (16, -2), (52, 52), pivot=(0, 0.5)), image("icon_ad"))]),
        label("FailedGainedMoney", "+0$", 56, rect(CENTRE, (0, -96), (400, 70)), YELLOW),
        obj("TapToRetry", rect(CENTRE, (0, 150), (420, 84)), image("button_blue"), button("Restart"),
            active=False, children=[label("Label", "TAP TO RETRY", 32, stretch(), WHITE)]),
        obj("Retry", rect(CENTRE, (196, -238), (64, 64)), image("icon_retry"), button("Restart")),
    ])


def win_panel():
    # The whole panel is the button: a tap anywhere goes on to the next level.
    return obj("WinPanel", stretch(), image("", [0, 0, 0, 0.45]), button("Restart"), active=False,
               children=[
                   obj("Card", rect(CENTRE, (0, -10), (460, 460)), image("panel")),
                   label("Title", "LEVEL CLEAR!", 50, rect(CENTRE, (0, -160), (420, 64)), YELLOW),
                   obj("Coin", rect(CENTRE, (0, -55), (110, 110)), image("coin")),
                   label("WinGainedMoney", "", 40, rect(CENTRE, (0, 32), (400, 52)), YELLOW),
                   label("TapToNext", "TAP TO CONTINUE", 26, rect(CENTRE, (0, 180), (420, 40))),
                   obj("NextPrompt", rect(CENTRE, (0, 110), (300, 84)), image("button_green"),
                       children=[label("Label", "NEXT", 40, stretch(), WHITE)]),
               ])


def loading_panel():
    return obj("LoadingPanel", stretch(), image("", [0.09, 0.11, 0.14, 1]), active=False, children=[
        label("Title", "MAGPILE", 80, rect(CENTRE, (0, -140), (480, 100)), YELLOW),
        label("Subtitle", "junkyard crane", 28, rect(CENTRE, (0, -72), (400, 40)), "#B8C2CC"),
        obj("Magnet", rect(CENTRE, (0, 30), (120, 120)), image("magnet")),
        bar("LoadingSlider", "bar_back", "bar_fill_progress", rect(CENTRE, (0, 150), (360, 30))),
        label("Label", "LOADING", 24, rect(CENTRE, (0, 192), (300, 32)), "#B8C2CC"),
    ])


def canvas():
    manager = {
        "type": "scrCanvasManager",
        "InGameUI": "@Canvas/InGameUI",
        "OutGameUI": "@Canvas/OutGameUI",
        "permaUpgradeUI": "@Canvas/PermaUpgradeUI",
        "permaUpgradeButton": "@Canvas/PermaUpgradeButton",
        "progressBar": "@Canvas/InGameUI/ProgressBar",
        "gasBar": "@Canvas/GasHolder/GasBar",
        "moneyDisplayer": "@Canvas/MoneyHolder/Money",
        "gameOverPanel": "@Canvas/GameOverPanel",
        "failAdsButton": "@Canvas/GameOverPanel/FailAdsButton",
        "winPanel": "@Canvas/WinPanel",
        "failedGainedMoneyDisplayer": "@Canvas/GameOverPanel/FailedGainedMoney",
        "winGainedMoneyDisplayer": "@Canvas/WinPanel/WinGainedMoney",
        "tapToRetryLabel": "@Canvas/GameOverPanel/TapToRetry",
        "tapToNextLabel": "@Canvas/WinPanel/TapToNext",
        "currentLevelDisplayer": "@Canvas/LevelLabel",
        "alertSymbol": "@Canvas/Alert",
        "fpsDisplayer": "@Canvas/Fps",
        "backgroundMusicDisplayer": "@Canvas/SettingsPanel/MusicIcon",
        "effectSoundDisplayer": "@Canvas/SettingsPanel/SoundIcon",
        "vibrationDisplayer": "@Canvas/SettingsPanel/VibrationIcon",
        "settingsPanel": "@Canvas/SettingsPanel",
        "settingButton": "@Canvas/SettingButton",
        "loadingSlider": "@Canvas/LoadingPanel/LoadingSlider",
        "loadingMachineLabel": "@Canvas/LoadingPanel/Subtitle",
        "debugMessageDisplayer": "@Canvas/Debug",
        "fullTextDisplayer": "@Canvas/Full",
        "upgradeList": [shop_entry("Canvas/OutGameUI/" + n, a) for n, _, _, a in IN_LEVEL],
        "permaUpgradeList": [shop_entry("Canvas/PermaUpgradeUI/" + n, a) for n, _, _, a in PERMANENT],
        "soundOn": "ui/sound_on",
        "soundOff": "ui/sound_off",
        "vibrationOnSprite": "ui/vibration_on",
        "vibrationOffSprite": "ui/vibration_off",
    }
    in_game = obj("InGameUI", stretch(), active=False, children=[
        bar("ProgressBar", "bar_back", "bar_fill_progress", rect(TOP, (0, 128), (340, 30), pivot=TOP),
            extra=[obj("Flag", rect(RIGHT, (0, 0), (40, 40), pivot=(0.5, 0.5)), image("flag"))]),
        obj("GiveUp", rect(BOTTOM_RIGHT, (-14, -14), (150, 56)), image("button_blue"), button("LoseButton"),
            children=[label("Label", "GIVE UP", 24, stretch(), WHITE)]),
    ])
    # The holder stays shown: the game manager hides and shows the stick itself, and a
    # forklift only drives while the stick's holder is shown.
    joystick = obj("JoystickHolder", rect(BOTTOM, (0, -96), (260, 260)), children=[
        obj("Joystick", stretch(), {"type": "Joystick"}, image("joystick_base"),
            children=[obj("Handle", rect(CENTRE, (0, 0), (104, 104)), image("joystick_handle"))]),
    ])
    gas = obj("GasHolder", rect(TOP_LEFT, (14, 16), (210, 56)), image("pill"), children=[
        obj("Icon", rect(LEFT, (8, 0), (44, 44), pivot=(0, 0.5)), image("gas_can")),
        bar("GasBar", "bar_back", "bar_fill_gas", rect(LEFT, (58, 0), (140, 26), pivot=(0, 0.5))),
    ])
    money = obj("MoneyHolder", rect(TOP_RIGHT, (-14, 16), (210, 56)), image("pill"), children=[
        obj("Icon", rect(LEFT, (8, 0), (44, 44), pivot=(0, 0.5)), image("coin")),
        label("Money", "$0", 28, rect(LEFT, (56, 0), (148, 48), pivot=(0, 0.5)), WHITE),
    ])
    perma_button = obj("PermaUpgradeButton", rect(TOP_LEFT, (20, 150), (76, 76)), image("icon_garage"),
                       button("PermaUpgradePanelToggle"),
                       children=[obj("Label", rect(BOTTOM, (0, 28), (104, 26)), image("label_back"),
                                     text("GARAGE", 17, WHITE))])
    return {
        "name": "Canvas",
        "components": [{"type": "Canvas", "referenceWidth": 540, "referenceHeight": 960}, manager],
        "children": [
            in_game,
            joystick,
            out_game_ui(),
            perma_upgrade_ui(),
            perma_button,
            gas,
            money,
            game_over_panel(),
            win_panel(),
            label("LevelLabel", "Level 1", 36, rect(TOP, (0, 78), (280, 44))),
            obj("Alert", rect(TOP_LEFT, (258, 44), (52, 52), pivot=CENTRE), image("alert"), active=False),
            # The frame rate on a dark plate of its own: legible on any ground.
            obj("Fps", rect(TOP_LEFT, (16, 78), (52, 22)), image(color=[0, 0, 0, 0.5]),
                text("", 16, "#F2F5F8", "Center")),
            settings_panel(),
            obj("SettingButton", rect(TOP_RIGHT, (-18, 80), (60, 60)), image("gear"), button("OpenSettings")),
            loading_panel(),
            label("Debug", "", 16, rect(BOTTOM_LEFT, (10, -4), (300, 22)), "#B8C2CC", "Left"),
            label("Full", "", 80, rect(CENTRE, (0, -170), (400, 100)), "#FF5A4A"),
        ],
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "templates", "hud.json")
    with open(out, "w") as f:
        json.dump(canvas(), f, indent=2)
        f.write("\n")
    print(out)


if __name__ == "__main__":
    main()
