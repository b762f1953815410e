// Lookups the check must see, and calls it must leave alone.
void show() {
    label->setText(translateText(window, "Both"));
    label->setText(translateText(mainWindow ? mainWindow : parentOfTheLabelWithAVeryLongNameIndeed(),
                                 "MissingKeyOnTheNextLineOfItsCall"));
    auto const saved = withFirstPlaceholder(m_frontEnd.text("Status", true), status);
    auto const count = text("Count").arg(3);
    auto const offer = m_frontEnd.text("Offer_%2");
    auto const wanted = text("Both").arg(1);
    setText("NotAKey");
    context("NotAKey");
    m_host.display(1, m_host.text("Gone"), false, false);
    setActionButtonText("Retry");
    auto const gift = translateText(window, "Gift_%1");
}
