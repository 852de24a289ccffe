// The menu's campaign strip: a row of the build's levels under the level label, the current
// one marked, the levels won before ticked, a bracket under the levels that loop after the
// last one, and the current place and machine named below. Built from code into the HUD's
// menu (OutGameUI) when the HUD starts, from the campaign asset (soCampaign); the objects
// belong to the menu and go with the scene. A build the campaign does not name gets no strip.
#pragma once

namespace mp {

class scrCanvasManager;
class soCampaign;

// Adds the strip under hud.OutGameUI; returns false (and adds nothing) without a menu or a
// campaign.
bool BuildCampaignStrip(scrCanvasManager& hud, const soCampaign* campaign);

}  // namespace mp
