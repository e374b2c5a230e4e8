// The shared windows of the front page and its boot popups, built at every start of the front
// end into gFrontPageTree, gBootOrderPopupTree and gBbsPopupTree.
#pragma once

void BuildFrontPage();
void BuildBootOrderPopup();
void BuildBbsPopup();
